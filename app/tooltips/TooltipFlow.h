#pragma once

namespace zq {

// The guided tours, in menu order.
enum class TooltipFlow { postOnboarding, actionMenu, onboardingStep5, desiredWritingTraits, sendFeedback };

}  // namespace zq
