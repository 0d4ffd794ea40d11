/*
 * Compares diff items: ids exactly, segment and original texts by canonical equivalence.
 */
#include "app/diff/DiffSegmentItem.h"

#include "app/diff/CanonicalText.h"

namespace zq {

bool operator==(const DiffSegmentItem& a, const DiffSegmentItem& b) {
  if (a.id != b.id || !(a.segment == b.segment) || a.pairedRemovedId != b.pairedRemovedId) return false;
  // An absent original chunk equals only another absent one.
  if (a.originalChunk.has_value() != b.originalChunk.has_value()) return false;
  return !a.originalChunk || CanonicalText::equal(*a.originalChunk, *b.originalChunk);
}

}  // namespace zq
