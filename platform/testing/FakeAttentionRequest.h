#pragma once

#include <QStringList>

#include "platform/desktop/AttentionRequest.h"

namespace zq::platform::testing {

// Counts attention requests and keeps the shortcuts they name.
class FakeAttentionRequest final : public AttentionRequest {
 public:
  void requestCriticalAttention(const QString& failedShortcut) override {
    ++count;
    shortcuts << failedShortcut;
  }
  int count = 0;
  QStringList shortcuts;
};

}  // namespace zq::platform::testing
