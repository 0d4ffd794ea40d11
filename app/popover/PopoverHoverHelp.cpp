/*
 * Each call forwards to the tooltip library. attach sets the bubble text with placement below,
 * text reads it back, makeContainer marks a bounding widget, and hide dismisses the shared bubble.
 */
#include "app/popover/PopoverHoverHelp.h"

#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/HoverTooltipModifier.h"
#include "app/tooltips/TooltipContainerModifier.h"

namespace zq {

void PopoverHoverHelp::attach(QWidget& control, const QString& text) {
  HoverTooltipModifier::apply(control, text, HoverTooltipPlacement::below);
}

QString PopoverHoverHelp::text(const QWidget& control) { return HoverTooltipModifier::textOf(control); }

void PopoverHoverHelp::makeContainer(QWidget& widget) { TooltipContainerModifier::apply(widget); }

void PopoverHoverHelp::hide() { HoverTooltipManager::hideShared(); }

}  // namespace zq
