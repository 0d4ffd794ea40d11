#pragma once

#include "platform/desktop/AttentionRequest.h"

namespace zq::platform {

// Sets the urgency hint on each of our visible windows until it is activated. A tray
// application with no window open has nothing to mark, and the request then shows nothing.
class QtAttentionRequest final : public AttentionRequest {
 public:
  void requestCriticalAttention(const QString& failedShortcut) override;
};

}  // namespace zq::platform
