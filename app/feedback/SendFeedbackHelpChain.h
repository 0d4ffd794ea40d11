#pragma once

#include <QString>

#include "app/tooltips/TooltipArrowEdge.h"
#include "app/tooltips/TooltipContent.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// The guided tour the form's help button starts, as the tour runner takes it: its name, one
// content whose pages (each pointing at a control of the form) become one step each, and how the
// steps show. The form has no substitute anchor: a page whose control cannot be found is skipped.
struct SendFeedbackHelpChain {
  QString name;
  TooltipContent content;
  // Only the arrow edge of the missing substitute anchor.
  TooltipArrowEdge fallbackArrowEdge = TooltipArrowEdge::leading;
  // The first step shows at once; later ones after the tour's shortest step delay.
  platform::Millis initialDelay{0};
  platform::Millis stepDelay{50};
  // The tooltips stay above the feedback window and move with it.
  bool attachToParentWindow = true;
};

}  // namespace zq
