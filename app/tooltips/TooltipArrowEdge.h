#pragma once

#include <QString>

namespace zq {

// The side of the card that carries the arrow, which always points at the anchor; so the case
// also names the side of the anchor the card sits on (`leading`: the card is left of the anchor,
// `top`: above it).
enum class TooltipArrowEdge {
  leading,   // arrow on the card's right, pointing right
  trailing,  // arrow on the card's left, pointing left
  top,       // arrow below the card, pointing down
  bottom,    // arrow above the card, pointing up
};

// The case name, as log lines print it.
QString tooltipArrowEdgeName(TooltipArrowEdge edge);

// Whether the arrow sits on the card's left or right (the card is then 6 wider than tall).
inline bool isHorizontal(TooltipArrowEdge edge) {
  return edge == TooltipArrowEdge::leading || edge == TooltipArrowEdge::trailing;
}

}  // namespace zq
