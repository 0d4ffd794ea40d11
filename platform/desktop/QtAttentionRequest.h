#pragma once

#include "platform/desktop/AttentionRequest.h"

namespace zq::platform {

// Sets the urgency hint on each of our visible windows until it is activated. A tray
// application with no window open has nothing to mark, and the request then shows nothing.
class QtAttentionRequest final : public AttentionRequest {
 public:
  void requestCriticalAttention() override;
};

}  // namespace zq::platform
