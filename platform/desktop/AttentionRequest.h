#pragma once

namespace zq::platform {

// Asks the desktop to draw the person's attention to this application (a critical request:
// kept up until the person looks).
class AttentionRequest {
 public:
  virtual ~AttentionRequest() = default;
  virtual void requestCriticalAttention() = 0;
};

}  // namespace zq::platform
