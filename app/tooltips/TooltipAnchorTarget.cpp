/*
 * Builds anchor targets and answers their on-screen state and geometry, asking the widget or the
 * provider afresh on every call.
 */
#include "app/tooltips/TooltipAnchorTarget.h"

#include "platform/desktop/Screens.h"

namespace zq {

TooltipAnchorTarget TooltipAnchorTarget::widget(QWidget* widget, std::optional<QRect> rect) {
  TooltipAnchorTarget target;
  // hasWidget_ is kept apart from the guarded pointer, so a destroyed widget still makes a widget
  // target, reading as off screen rather than empty.
  target.hasWidget_ = widget != nullptr;
  target.widget_ = widget;
  // Without a rect, the widget's size at creation is used; a later resize is not picked up.
  target.rect_ = rect.value_or(widget ? widget->rect() : QRect());
  return target;
}

TooltipAnchorTarget TooltipAnchorTarget::provider(RectProvider provider) {
  TooltipAnchorTarget target;
  target.provider_ = std::move(provider);
  return target;
}

bool TooltipAnchorTarget::isOnScreen() const {
  if (hasWidget_) return widget_ && widget_->isVisible();
  return provider_ && provider_().has_value();
}

std::optional<TooltipAnchorGeometry> TooltipAnchorTarget::geometry(const platform::Screens& screens) const {
  if (hasWidget_) {
    if (!widget_ || !widget_->isVisible()) return std::nullopt;
    const QWidget* window = widget_->window();
    const QRectF inWindow(QPointF(widget_->mapTo(window, rect_.topLeft())), QSizeF(rect_.size()));
    const QRectF global(QPointF(widget_->mapToGlobal(rect_.topLeft())), QSizeF(rect_.size()));
    return TooltipAnchorGeometry{screens.fromTopLeft(global), inWindow};
  }
  if (!provider_) return std::nullopt;
  const std::optional<QRect> global = provider_();
  if (!global) return std::nullopt;
  // A provider has no window of its own, so its global rectangle is also given as the window
  // rectangle.
  return TooltipAnchorGeometry{screens.fromTopLeft(QRectF(*global)), QRectF(*global)};
}

QWidget* TooltipAnchorTarget::window() const { return hasWidget_ && widget_ ? widget_->window() : nullptr; }

}  // namespace zq
