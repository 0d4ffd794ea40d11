#pragma once

#include "platform/desktop/AttentionRequest.h"

namespace zq::platform::testing {

// Counts attention requests.
class FakeAttentionRequest final : public AttentionRequest {
 public:
  void requestCriticalAttention() override { ++count; }
  int count = 0;
};

}  // namespace zq::platform::testing
