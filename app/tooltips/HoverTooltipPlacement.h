#pragma once

namespace zq {

// The side of its control a caller asks a hover bubble for; `automatic` picks below or above by
// where the control sits on its screen when the bubble is shown.
enum class HoverTooltipPlacement { above, below, left, right, automatic };

}  // namespace zq
