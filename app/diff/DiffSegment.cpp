/*
 * Segments match on equal kind and canonically equivalent text.
 */
#include "app/diff/DiffSegment.h"

#include "app/diff/CanonicalText.h"

namespace zq {

bool operator==(const DiffSegment& a, const DiffSegment& b) {
  return a.kind == b.kind && CanonicalText::equal(a.text, b.text);
}

}  // namespace zq
