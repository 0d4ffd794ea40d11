#include "app/activity/ActivityHoverHelp.h"

#include "app/actionmenu/submenus/HoverHelpStandIn.h"

namespace zq {

void ActivityHoverHelp::below(QWidget& control, const QString& text) {
  HoverHelpStandIn::applyHoverTooltip(control, text, HoverHelpStandIn::Placement::below, std::nullopt, std::nullopt,
                                      kHoverDelaySeconds);
}

void ActivityHoverHelp::container(QWidget& container) { HoverHelpStandIn::applyTooltipContainer(container); }

std::optional<QString> ActivityHoverHelp::text(const QWidget& control) {
  return HoverHelpStandIn::hoverTooltipText(control);
}

bool ActivityHoverHelp::isContainer(const QWidget& widget) { return HoverHelpStandIn::isTooltipContainer(widget); }

}  // namespace zq
