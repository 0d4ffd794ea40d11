#pragma once

#include <QString>

namespace zq::platform {

// Asks the desktop to draw the person's attention to this application (a critical request:
// kept up until the person looks), because another program holds one of our global shortcuts.
class AttentionRequest {
 public:
  virtual ~AttentionRequest() = default;
  // `failedShortcut`: the chord as people read it ("Super+Shift+X") whose registration failed.
  virtual void requestCriticalAttention(const QString& failedShortcut) = 0;
};

}  // namespace zq::platform
