/*
 * Field-wise equality for diff lines; items compare by their own operator==.
 */
#include "app/diff/DiffLine.h"

namespace zq {

bool operator==(const DiffLine& a, const DiffLine& b) {
  return a.id == b.id && a.lineEnding == b.lineEnding && a.origin == b.origin && a.items == b.items;
}

}  // namespace zq
