/*
 * Keeps at most one TooltipAnchorCaptureView per widget, found as a direct child, and reads the
 * identifier back from it.
 */
#include "app/tooltips/TooltipAnchorModifier.h"

#include <QWidget>

namespace zq {

TooltipAnchorCaptureView* TooltipAnchorModifier::apply(QWidget& widget, TooltipAnchorID id,
                                                       TooltipAnchorRegistry* registry) {
  TooltipAnchorCaptureView* capture = captureViewOf(widget);
  if (capture) {
    // Re-applying changes only the identifier; the registry given at first creation stays.
    capture->setID(id);
  } else {
    capture = new TooltipAnchorCaptureView(widget, id, registry);
  }
  // A control that already shows would otherwise wait for its next move or layout.
  if (widget.isVisible()) capture->registerNow();
  return capture;
}

TooltipAnchorCaptureView* TooltipAnchorModifier::captureViewOf(const QWidget& widget) {
  return widget.findChild<TooltipAnchorCaptureView*>(QString(), Qt::FindDirectChildrenOnly);
}

std::optional<TooltipAnchorID> TooltipAnchorModifier::anchorOf(const QWidget& widget) {
  const TooltipAnchorCaptureView* capture = captureViewOf(widget);
  return capture ? capture->id() : std::nullopt;
}

}  // namespace zq
