#include "app/tooltips/TooltipAnchorCaptureView.h"

#include <QEvent>
#include <QWidget>

#include "app/tooltips/TooltipAnchorRegistry.h"

namespace zq {

TooltipAnchorCaptureView::TooltipAnchorCaptureView(QWidget& widget, std::optional<TooltipAnchorID> id,
                                                   TooltipAnchorRegistry* registry)
    : QObject(&widget), widget_(widget), id_(id), registry_(registry), hasOwnRegistry_(registry != nullptr) {
  widget.installEventFilter(this);
}

void TooltipAnchorCaptureView::registerNow() {
  if (!id_) return;
  // A registry given at creation that has gone away takes the registrations with it; the shared
  // one is never substituted for it.
  TooltipAnchorRegistry* registry = hasOwnRegistry_ ? registry_.data() : TooltipAnchorRegistry::shared();
  if (registry) registry->registerAnchor(*id_, &widget_);
}

bool TooltipAnchorCaptureView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &widget_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::ParentChange:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::LayoutRequest:
        registerNow();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zq
