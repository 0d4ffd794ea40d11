#include "app/actionmenu/submenus/HoverHelpStandIn.h"

#include <QVariant>
#include <QWidget>

namespace zq {

namespace {
constexpr const char* kTooltipText = "zqHoverTooltipText";
constexpr const char* kContainer = "zqTooltipContainer";
constexpr const char* kAnchor = "zqTooltipAnchor";
int hides = 0;
}  // namespace

void HoverHelpStandIn::applyHoverTooltip(QWidget& widget, const QString& text, Placement, std::optional<double>,
                                         std::optional<double>, double) {
  widget.setProperty(kTooltipText, text);
}

std::optional<QString> HoverHelpStandIn::hoverTooltipText(const QWidget& widget) {
  const QVariant value = widget.property(kTooltipText);
  return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

void HoverHelpStandIn::applyTooltipContainer(QWidget& widget) { widget.setProperty(kContainer, true); }

bool HoverHelpStandIn::isTooltipContainer(const QWidget& widget) { return widget.property(kContainer).toBool(); }

void HoverHelpStandIn::applyTooltipAnchor(QWidget& widget, TooltipAnchorID anchor) {
  widget.setProperty(kAnchor, int(anchor));
}

std::optional<TooltipAnchorID> HoverHelpStandIn::tooltipAnchor(const QWidget& widget) {
  const QVariant value = widget.property(kAnchor);
  return value.isValid() ? std::optional<TooltipAnchorID>(TooltipAnchorID(value.toInt())) : std::nullopt;
}

void HoverHelpStandIn::hide() { ++hides; }

int HoverHelpStandIn::hideCount() { return hides; }

}  // namespace zq
