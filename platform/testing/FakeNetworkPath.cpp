/*
 * Keeps only the latest handler: start() replaces it, cancel() drops it, and deliver() calls it
 * synchronously.
 */
#include "platform/testing/FakeNetworkPath.h"

namespace zq::platform::testing {

void FakeNetworkPath::start(UpdateHandler handler) {
  handler_ = std::move(handler);
  ++startCount_;
}

void FakeNetworkPath::cancel() {
  // Only cancelling a started path is counted.
  if (handler_) ++cancelCount_;
  handler_ = nullptr;
}

void FakeNetworkPath::deliver(Status status) {
  if (handler_) handler_(status);
}

}  // namespace zq::platform::testing
