/*
 * Thin wrappers that fix how the activity window uses the tooltip modifiers: every bubble goes
 * below its control, padding and width are left unset, and the delay comes from
 * kHoverDelaySeconds.
 */
#include "app/activity/ActivityHoverHelp.h"

#include <chrono>

#include "app/tooltips/HoverTooltipModifier.h"
#include "app/tooltips/TooltipContainerModifier.h"

namespace zq {

void ActivityHoverHelp::below(QWidget& control, const QString& text) {
  // The seconds constant is converted to platform milliseconds; with the constant at 0 the delay
  // is zero.
  const auto delay = std::chrono::duration_cast<platform::Millis>(std::chrono::duration<double>(kHoverDelaySeconds));
  HoverTooltipModifier::apply(control, text, HoverTooltipPlacement::below, std::nullopt, std::nullopt, delay);
}

void ActivityHoverHelp::container(QWidget& container) { TooltipContainerModifier::apply(container); }

std::optional<QString> ActivityHoverHelp::text(const QWidget& control) {
  // A control that never got a bubble yields nullopt rather than an empty text.
  if (!HoverTooltipModifier::of(control)) return std::nullopt;
  return HoverTooltipModifier::textOf(control);
}

bool ActivityHoverHelp::isContainer(const QWidget& widget) { return TooltipContainerModifier::isContainer(widget); }

}  // namespace zq
