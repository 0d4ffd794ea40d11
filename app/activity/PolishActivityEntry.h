#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

#include "app/diff/DiffLine.h"
#include "app/preferences/LocalRewriteEntry.h"

namespace zq {

// One stored rewrite as the activity window shows it: the word diff of what the person had
// against what was applied, and the applied text itself.
struct PolishActivityEntry {
  int64_t rewriteId = 0;
  QDateTime timestamp;
  QList<DiffLine> lines;
  bool isLiked = false;
  // Kept as stored: rebuilding it from the diff would keep the line break of every deleted line
  // and lose CR LF and the exact form of accents.
  QString rewrittenText;

  // Diffs the row's original against its rewrite. Pure; any thread.
  static PolishActivityEntry fromRecord(const LocalRewriteEntry& record);
  // What copy puts on the clipboard: exactly the stored rewrite.
  const QString& polishedText() const { return rewrittenText; }
};

}  // namespace zq
