#pragma once

#include <QtGlobal>

namespace zq {

// The swipe of a sidebar row that reveals its Delete button: closed (offset 0), dragging, or open
// (offset -70). Offsets are the drag's own translation, never added to the open offset.
class SidebarSwipe {
 public:
  static constexpr qreal kOpenOffset = -70;
  // A release below this opens the row, one above kCloseThreshold closes it; anything between
  // (these two included) returns to the state the row had.
  static constexpr qreal kOpenThreshold = -40;
  static constexpr qreal kCloseThreshold = 20;
  // Movements shorter than this are clicks.
  static constexpr qreal kMinimumDragDistance = 4;

  bool isSwipedOpen() const { return isSwipedOpen_; }
  qreal dragOffset() const { return dragOffset_; }
  // The Delete button's opacity: 0 closed, 1 at the open offset and beyond.
  qreal deleteOpacity() const;

  // A change of the drag, `translation` measured from where it began (negative to the left).
  void dragChanged(qreal translation);
  // The release; the resting state it settles in.
  void dragEnded(qreal translation);
  void setSwipe(bool open, qreal offset);
  void close() { setSwipe(false, 0); }
  void open() { setSwipe(true, kOpenOffset); }

 private:
  bool isSwipedOpen_ = false;
  qreal dragOffset_ = 0;
};

}  // namespace zq
