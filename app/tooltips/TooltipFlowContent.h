#pragma once

#include <QString>

#include "app/tooltips/TooltipContent.h"
#include "app/tooltips/TooltipFlow.h"

namespace zq {

// The pages of a built-in tour, each with a fresh identity, as one content: page 0 first, step 1
// of 1, with neither a next nor a previous step. Two builds of one flow are therefore unequal.
TooltipContent tooltipFlowContent(TooltipFlow flow);

// The tour's name in log lines and chain names ("Post-Onboarding Flow", …, "Send Feedback Flow").
QString tooltipFlowName(TooltipFlow flow);

}  // namespace zq
