/*
 * Marks widgets with a dynamic property and finds the nearest marked widget from a given one up.
 * It turns that widget's global rectangle into placement-space coordinates through `Screens`.
 */
#include "app/tooltips/TooltipContainerModifier.h"

#include <QVariant>
#include <QWidget>

#include "platform/desktop/Screens.h"

namespace zq {

namespace {
constexpr const char* kContainerProperty = "zqTooltipContainer";
}

void TooltipContainerModifier::apply(QWidget& widget) { widget.setProperty(kContainerProperty, true); }

bool TooltipContainerModifier::isContainer(const QWidget& widget) {
  return widget.property(kContainerProperty).toBool();
}

std::optional<QRectF> TooltipContainerModifier::containerBounds(const QWidget& widget,
                                                                const platform::Screens& screens) {
  // The walk starts at the widget itself. The first marked widget decides, so an empty nearest
  // container answers none rather than looking further up.
  for (const QWidget* up = &widget; up; up = up->parentWidget()) {
    if (!isContainer(*up)) continue;
    if (up->width() <= 0 || up->height() <= 0) return std::nullopt;
    // `mapToGlobal` gives a top-down screen position; `fromTopLeft` converts the whole rectangle
    // into the placement space.
    return screens.fromTopLeft(QRectF(QPointF(up->mapToGlobal(QPoint(0, 0))), QSizeF(up->size())));
  }
  return std::nullopt;
}

}  // namespace zq
