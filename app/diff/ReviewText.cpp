#include "app/diff/ReviewText.h"

namespace zq {

QString ReviewText::finalText(const QList<DiffLine>& lines) {
  QString result;
  for (const DiffLine& line : lines) {
    QString kept;
    bool hasKeptItem = false;
    for (const DiffSegmentItem& item : line.items) {
      if (item.segment.isRemoved()) continue;
      hasKeptItem = true;
      kept += item.segment.text;
    }
    switch (line.origin) {
      case DiffLine::Origin::removed:
        continue;
      case DiffLine::Origin::added:
        // A line the rewrite inserted is gone once all of it was reverted.
        if (!hasKeptItem) continue;
        break;
      case DiffLine::Origin::unchanged:
      case DiffLine::Origin::replaced:
        // A replaced line stays part of the rewrite with its break even when the rewrite emptied
        // it; dropping the break would join its neighbours.
        break;
    }
    result += kept;
    result += line.lineEnding;
  }
  return result;
}

std::optional<QList<DiffLine>> ReviewText::replacingWithOriginal(const QList<DiffLine>& lines, const QUuid& segmentId) {
  for (qsizetype l = 0; l < lines.size(); ++l) {
    const QList<DiffSegmentItem>& items = lines[l].items;
    for (qsizetype i = 0; i < items.size(); ++i) {
      if (items[i].id != segmentId) continue;
      const DiffSegmentItem& found = items[i];
      if (!found.segment.isAdded()) return std::nullopt;
      const QString chunk = found.originalChunk.value_or(QString());
      const std::optional<QUuid> paired = found.pairedRemovedId;

      QList<DiffLine> copy = lines;
      QList<DiffSegmentItem>& line = copy[l].items;
      line[i].originalChunk.reset();
      line[i].pairedRemovedId.reset();
      if (!chunk.isEmpty()) {
        line[i].segment = DiffSegment::unchanged(chunk);
        if (paired) line.removeIf([&](const DiffSegmentItem& item) { return item.id == *paired; });
      } else {
        line.removeIf(
            [&](const DiffSegmentItem& item) { return item.id == segmentId || (paired && item.id == *paired); });
      }
      return copy;
    }
  }
  return std::nullopt;
}

}  // namespace zq
