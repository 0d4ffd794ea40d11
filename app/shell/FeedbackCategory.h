#pragma once

namespace zq {

// The categories of the feedback form, in menu order; the first one is the fallback.
enum class FeedbackCategory { bug, feature, tweak, support };

}  // namespace zq
