#pragma once

#include <QString>
#include <optional>

#include "app/tooltips/TooltipAnchorID.h"

class QWidget;

namespace zq {

// Stands in for hover help and guided-tooltip anchors until they exist: records on the widget
// what was asked, so tests (and later the real thing) can read it back. Main thread only.
class HoverHelpStandIn {
 public:
  HoverHelpStandIn() = delete;

  enum class Placement { above, below, left, right, automatic };

  // A hover bubble with the text on the given side.
  static void applyHoverTooltip(QWidget& widget, const QString& text, Placement placement,
                                std::optional<double> bubblePadding, std::optional<double> maxWidth,
                                double hoverDelaySeconds);
  static std::optional<QString> hoverTooltipText(const QWidget& widget);
  // Bubbles inside stay within this widget.
  static void applyTooltipContainer(QWidget& widget);
  static bool isTooltipContainer(const QWidget& widget);
  // The widget is a guided-tooltip anchor.
  static void applyTooltipAnchor(QWidget& widget, TooltipAnchorID anchor);
  static std::optional<TooltipAnchorID> tooltipAnchor(const QWidget& widget);
  // Hides the bubble shown, if any.
  static void hide();
  static int hideCount();
};

}  // namespace zq
