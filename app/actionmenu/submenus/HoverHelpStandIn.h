#pragma once

#include <optional>

#include "app/tooltips/TooltipAnchorID.h"

class QWidget;

namespace zq {

// Stands in for guided-tooltip anchors until the tours exist: records on the widget which anchor
// it is, so tests (and later the real registry) can read it back. Main thread only.
class HoverHelpStandIn {
 public:
  HoverHelpStandIn() = delete;

  // The widget is a guided-tooltip anchor.
  static void applyTooltipAnchor(QWidget& widget, TooltipAnchorID anchor);
  static std::optional<TooltipAnchorID> tooltipAnchor(const QWidget& widget);
};

}  // namespace zq
