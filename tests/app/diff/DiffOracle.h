#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "app/diff/DiffLine.h"
#include "app/diff/OpKind.h"

namespace zq::testing {

// A literal, slow transcription of the line-then-word diff: the full table of suffix LCS
// lengths in signed 64-bit cells, string tokens compared by NFC, grapheme-by-grapheme line
// splitting and regular-expression word cuts. The engine must give exactly its output (ids
// aside); it is kept only as the reference for tests.
class DiffOracle {
 public:
  static QList<DiffLine> diffLines(const QString& original, const QString& rewritten);

  // The walk over the full table, on integer tokens.
  static std::vector<OpKind> operations(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b);
};

}  // namespace zq::testing
