#pragma once

#include <QList>
#include <QString>

#include "app/diff/DiffLine.h"

namespace zq {

// Line-then-word diff of an original text against its rewrite. Lines are matched first; each
// removed line paired with an inserted one is then diffed word by word. Pure: no state, any
// thread, never fails. Texts are compared by canonical equivalence.
class DiffEngine {
 public:
  DiffEngine() = delete;

  static QList<DiffLine> diffLines(const QString& original, const QString& rewritten);
};

}  // namespace zq
