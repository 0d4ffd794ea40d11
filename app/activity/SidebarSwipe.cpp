/*
 * Holds the open state and the offset of a row's swipe and converts drag translations into offsets
 * and resting states.
 */
#include "app/activity/SidebarSwipe.h"

#include <algorithm>

namespace zq {

// Offset -35 gives 0.5; offset 10 gives 0.
qreal SidebarSwipe::deleteOpacity() const { return std::clamp(dragOffset_ / kOpenOffset, qreal(0), qreal(1)); }

// On a closed row, translation -100 gives offset -70, and translation +30 leaves the offset
// unchanged.
void SidebarSwipe::dragChanged(qreal translation) {
  // A drag to the right on a closed row moves nothing.
  if (translation < 0 || isSwipedOpen_) dragOffset_ = std::max(translation, kOpenOffset);
}

void SidebarSwipe::dragEnded(qreal translation) {
  if (translation < kOpenThreshold) {
    open();
  } else if (translation > kCloseThreshold) {
    close();
  } else if (isSwipedOpen_) {
    open();
  } else {
    close();
  }
}

void SidebarSwipe::setSwipe(bool open, qreal offset) {
  isSwipedOpen_ = open;
  dragOffset_ = offset;
}

}  // namespace zq
