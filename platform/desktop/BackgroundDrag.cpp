/*
 * Moves a window by a left-button drag seen through an event filter on the window itself. The
 * press stores the cursor's offset from the window's origin, and each move places the window so
 * that offset stays under the cursor and records the new frame. The release ends the drag.
 */
#include "platform/desktop/BackgroundDrag.h"

#include <QMouseEvent>
#include <QWidget>

#include "platform/desktop/Panels.h"

namespace zq::platform {

BackgroundDrag::BackgroundDrag(QWidget& window) : QObject(&window), window_(window) {}

void BackgroundDrag::install(QWidget& window) {
  // Keeps a single filter per window, found as a direct child.
  if (window.findChild<BackgroundDrag*>(QString(), Qt::FindDirectChildrenOnly)) return;
  window.installEventFilter(new BackgroundDrag(window));
}

bool BackgroundDrag::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      dragging_ = true;
      // Returns false so the press still reaches the window's own handling.
      pressOffset_ = mouse->globalPosition().toPoint() - window_.pos();
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!dragging_ || !(mouse->buttons() & Qt::LeftButton)) return false;
      window_.move(mouse->globalPosition().toPoint() - pressOffset_);
      // Where the person put it is where we keep it from now on.
      Panels::recordPlacedFrame(window_, QRect(window_.pos(), window_.size()));
      // The move is consumed here, so the window does not also handle it as its own mouse move.
      return true;
    }
    case QEvent::MouseButtonRelease:
      dragging_ = false;
      return false;
    default:
      return false;
  }
}

}  // namespace zq::platform
