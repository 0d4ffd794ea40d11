#pragma once

#include "platform/desktop/InputMonitor.h"
#include "platform/desktop/MonitorHandlers.h"

namespace zq::platform::testing {

// Mouse-down and key-down monitors driven by the test.
class FakeInputMonitor final : public InputMonitor {
 public:
  Token addGlobalMouseDownMonitor(GlobalHandler handler) override { return mice_.addGlobal(std::move(handler)); }
  Token addLocalMouseDownMonitor(LocalHandler handler) override { return mice_.addLocal(std::move(handler)); }
  Token addGlobalKeyDownMonitor(GlobalKeyHandler handler) override { return keys_.addGlobal(std::move(handler)); }
  Token addLocalKeyDownMonitor(LocalKeyHandler handler) override { return keys_.addLocal(std::move(handler)); }

  // A press delivered to another application.
  void pressGlobal(QPointF position, bool rightButton = false) {
    mice_.dispatchGlobal(MouseDown{rightButton, position, nullptr});
  }
  // A press on one of our windows; answers whether a monitor swallowed it.
  bool pressLocal(QWindow* window, QPointF position, bool rightButton = false) {
    return mice_.dispatchLocal(MouseDown{rightButton, position, window});
  }
  // A key press delivered to another application.
  void keyGlobal(uint16_t keyCode, uint64_t modifierFlags) { keys_.dispatchGlobal(KeyDown{keyCode, modifierFlags}); }
  // A key press on one of our windows; answers whether a monitor swallowed it.
  bool keyLocal(uint16_t keyCode, uint64_t modifierFlags, QWindow* window = nullptr) {
    return keys_.dispatchLocal(KeyDown{keyCode, modifierFlags, window});
  }
  size_t globalMonitorCount() const { return mice_.globalCount(); }
  size_t localMonitorCount() const { return mice_.localCount(); }
  size_t globalKeyMonitorCount() const { return keys_.globalCount(); }
  size_t localKeyMonitorCount() const { return keys_.localCount(); }

 private:
  MonitorHandlers<MouseDown> mice_;
  MonitorHandlers<KeyDown> keys_;
};

}  // namespace zq::platform::testing
