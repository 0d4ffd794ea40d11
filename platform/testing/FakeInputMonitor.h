#pragma once

#include "platform/desktop/InputMonitor.h"
#include "platform/desktop/MouseDownHandlers.h"

namespace zq::platform::testing {

// Mouse-down monitors driven by the test.
class FakeInputMonitor final : public InputMonitor {
 public:
  Token addGlobalMouseDownMonitor(GlobalHandler handler) override { return handlers_.addGlobal(std::move(handler)); }
  Token addLocalMouseDownMonitor(LocalHandler handler) override { return handlers_.addLocal(std::move(handler)); }

  // A press delivered to another application.
  void pressGlobal(QPointF position, bool rightButton = false) {
    handlers_.dispatchGlobal(MouseDown{rightButton, position, nullptr});
  }
  // A press on one of our windows; answers whether a monitor swallowed it.
  bool pressLocal(QWindow* window, QPointF position, bool rightButton = false) {
    return handlers_.dispatchLocal(MouseDown{rightButton, position, window});
  }
  size_t globalMonitorCount() const { return handlers_.globalCount(); }
  size_t localMonitorCount() const { return handlers_.localCount(); }

 private:
  MouseDownHandlers handlers_;
};

}  // namespace zq::platform::testing
