#include "app/tooltips/TooltipArrowEdge.h"

namespace zq {

// Gives each edge its case name for log lines; a value outside the four cases falls back to
// leading.
QString tooltipArrowEdgeName(TooltipArrowEdge edge) {
  switch (edge) {
    case TooltipArrowEdge::leading:
      return QStringLiteral("leading");
    case TooltipArrowEdge::trailing:
      return QStringLiteral("trailing");
    case TooltipArrowEdge::top:
      return QStringLiteral("top");
    case TooltipArrowEdge::bottom:
      return QStringLiteral("bottom");
  }
  return QStringLiteral("leading");
}

}  // namespace zq
