/*
 * Converts a stored rewrite record into the window's entry, diffing its original against its
 * rewrite through DiffEngine and copying ID, date, like flag and text.
 */
#include "app/activity/PolishActivityEntry.h"

#include "app/diff/DiffEngine.h"

namespace zq {

PolishActivityEntry PolishActivityEntry::fromRecord(const LocalRewriteEntry& record) {
  PolishActivityEntry entry;
  entry.rewriteId = record.id;
  entry.timestamp = record.appliedAt;
  entry.lines = DiffEngine::diffLines(record.originalText, record.rewrittenText);
  entry.isLiked = record.isLiked;
  entry.rewrittenText = record.rewrittenText;
  return entry;
}

}  // namespace zq
