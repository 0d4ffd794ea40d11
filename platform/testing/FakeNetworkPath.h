#pragma once

#include "platform/desktop/NetworkPath.h"

namespace zq::platform::testing {

// A network path driven by the test: deliver() calls the handler at once, on the calling thread.
class FakeNetworkPath final : public NetworkPath {
 public:
  void start(UpdateHandler handler) override;
  void cancel() override;

  // Delivers one path update, as the system would; does nothing unless started.
  void deliver(Status status);

  bool isStarted() const { return static_cast<bool>(handler_); }
  int startCount() const { return startCount_; }
  int cancelCount() const { return cancelCount_; }

 private:
  UpdateHandler handler_;
  int startCount_ = 0;
  int cancelCount_ = 0;
};

}  // namespace zq::platform::testing
