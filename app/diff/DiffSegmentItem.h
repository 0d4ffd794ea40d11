#pragma once

#include <QString>
#include <QUuid>
#include <optional>

#include "app/diff/DiffSegment.h"

namespace zq {

// One piece of a diff line, keyed by `id`. An added item that directly follows removed items
// of its line carries the removed text it replaces (`originalChunk`) and the id of the first
// of those removed items (`pairedRemovedId`), so the rewrite can be reverted piece by piece.
struct DiffSegmentItem {
  QUuid id;
  DiffSegment segment;
  std::optional<QString> originalChunk;
  std::optional<QUuid> pairedRemovedId;

  // All four fields equal; texts compared by canonical equivalence.
  friend bool operator==(const DiffSegmentItem& a, const DiffSegmentItem& b);
};

}  // namespace zq
