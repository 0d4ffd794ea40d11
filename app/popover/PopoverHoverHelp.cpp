#include "app/popover/PopoverHoverHelp.h"

#include "app/actionmenu/submenus/HoverHelpStandIn.h"

namespace zq {

void PopoverHoverHelp::attach(QWidget& control, const QString& text) {
  HoverHelpStandIn::applyHoverTooltip(control, text, HoverHelpStandIn::Placement::below, std::nullopt, std::nullopt,
                                      0.0);
}

QString PopoverHoverHelp::text(const QWidget& control) {
  return HoverHelpStandIn::hoverTooltipText(control).value_or(QString());
}

void PopoverHoverHelp::makeContainer(QWidget& widget) { HoverHelpStandIn::applyTooltipContainer(widget); }

void PopoverHoverHelp::hide() { HoverHelpStandIn::hide(); }

}  // namespace zq
