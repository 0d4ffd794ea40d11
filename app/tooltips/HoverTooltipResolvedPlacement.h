#pragma once

namespace zq {

// The side of its control on which a hover bubble sits, once an automatic choice is made;
// `below` whenever nothing else is known.
enum class HoverTooltipResolvedPlacement { above, below, left, right };

}  // namespace zq
