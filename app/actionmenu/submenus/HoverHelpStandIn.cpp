/*
 * Stores which guided-tooltip anchor a widget is as an integer dynamic property on that widget,
 * and reads it back. Reading gives an empty optional when the property was never set.
 */
#include "app/actionmenu/submenus/HoverHelpStandIn.h"

#include <QVariant>
#include <QWidget>

namespace zq {

namespace {
constexpr const char* kAnchor = "zqTooltipAnchor";
}  // namespace

void HoverHelpStandIn::applyTooltipAnchor(QWidget& widget, TooltipAnchorID anchor) {
  widget.setProperty(kAnchor, int(anchor));
}

std::optional<TooltipAnchorID> HoverHelpStandIn::tooltipAnchor(const QWidget& widget) {
  const QVariant value = widget.property(kAnchor);
  return value.isValid() ? std::optional<TooltipAnchorID>(TooltipAnchorID(value.toInt())) : std::nullopt;
}

}  // namespace zq
