#pragma once

#include "platform/desktop/InputMonitor.h"
#include "platform/desktop/MonitorHandlers.h"

namespace zq::platform::testing {

// Mouse and key monitors driven by the test, with the button record they keep.
class FakeInputMonitor final : public InputMonitor {
 public:
  Token addGlobalMouseDownMonitor(GlobalHandler handler) override { return mice_.addGlobal(std::move(handler)); }
  Token addLocalMouseDownMonitor(LocalHandler handler) override { return mice_.addLocal(std::move(handler)); }
  Token addGlobalKeyDownMonitor(GlobalKeyHandler handler) override { return keys_.addGlobal(std::move(handler)); }
  Token addLocalKeyDownMonitor(LocalKeyHandler handler) override { return keys_.addLocal(std::move(handler)); }
  Token addGlobalKeyEventMonitor(GlobalKeyEventHandler handler) override {
    return keyEvents_.addGlobal(std::move(handler));
  }
  Token addLocalKeyEventMonitor(LocalKeyEventHandler handler) override {
    return keyEvents_.addLocal(std::move(handler));
  }
  Token addGlobalMouseMonitor(unsigned kinds, GlobalMouseHandler handler) override {
    return events_.addGlobal([kinds, handler = std::move(handler)](const MouseEvent& event) {
      if (event.kind & kinds) handler(event);
    });
  }
  Token addLocalMouseMonitor(unsigned kinds, LocalMouseHandler handler) override {
    return events_.addLocal([kinds, handler = std::move(handler)](const MouseEvent& event) {
      return (event.kind & kinds) && handler(event);
    });
  }
  ButtonRecord buttonRecord() const override { return record_; }

  // A press delivered to another application.
  void pressGlobal(QPointF position, bool rightButton = false) {
    mice_.dispatchGlobal(MouseDown{rightButton, position, nullptr});
  }
  // A press on one of our windows; answers whether a monitor swallowed it.
  bool pressLocal(QWindow* window, QPointF position, bool rightButton = false) {
    return mice_.dispatchLocal(MouseDown{rightButton, position, window});
  }
  // A key press delivered to another application.
  void keyGlobal(uint16_t keyCode, uint64_t modifierFlags) {
    ++record_.inputEvents;
    keys_.dispatchGlobal(KeyDown{keyCode, modifierFlags});
  }
  // A key press on one of our windows; answers whether a monitor swallowed it.
  bool keyLocal(uint16_t keyCode, uint64_t modifierFlags, QWindow* window = nullptr) {
    return keys_.dispatchLocal(KeyDown{keyCode, modifierFlags, window});
  }
  // A key event of another application (global) or on one of our windows (local, answers
  // whether a monitor swallowed it).
  void keyEventGlobal(KeyEvent::Kind kind, uint16_t keyCode, uint64_t modifierFlags) {
    ++record_.inputEvents;
    keyEvents_.dispatchGlobal(KeyEvent{kind, keyCode, modifierFlags, nullptr});
  }
  bool keyEventLocal(KeyEvent::Kind kind, uint16_t keyCode, uint64_t modifierFlags, QWindow* window = nullptr) {
    return keyEvents_.dispatchLocal(KeyEvent{kind, keyCode, modifierFlags, window});
  }
  // A mouse event of another application (global) or on one of our windows (local, answers
  // whether a monitor swallowed it).
  void mouseGlobal(MouseEventKind kind, QPointF position, int button = 1) {
    events_.dispatchGlobal(MouseEvent{kind, button, position, nullptr});
  }
  bool mouseLocal(QWindow* window, MouseEventKind kind, QPointF position, int button = 1) {
    return events_.dispatchLocal(MouseEvent{kind, button, position, window});
  }

  // The record as the buttons of any application change it (no monitor is called).
  void recordPress(QPointF position) {
    record_.held = true;
    ++record_.presses;
    ++record_.inputEvents;
    record_.lastPress = position;
  }
  void recordRelease(QPointF position) {
    record_.held = false;
    ++record_.releases;
    ++record_.inputEvents;
    record_.lastRelease = position;
    record_.pressOfLastRelease = record_.lastPress;
  }
  // A key or scroll anywhere.
  void recordInput() { ++record_.inputEvents; }
  void setRecordAvailable(bool available) { record_.available = available; }

  size_t globalMonitorCount() const { return mice_.globalCount(); }
  size_t localMonitorCount() const { return mice_.localCount(); }
  size_t globalKeyMonitorCount() const { return keys_.globalCount(); }
  size_t localKeyMonitorCount() const { return keys_.localCount(); }
  size_t globalKeyEventMonitorCount() const { return keyEvents_.globalCount(); }
  size_t localKeyEventMonitorCount() const { return keyEvents_.localCount(); }
  size_t globalMouseMonitorCount() const { return events_.globalCount(); }
  size_t localMouseMonitorCount() const { return events_.localCount(); }

 private:
  static ButtonRecord availableRecord() {
    ButtonRecord record;
    record.available = true;
    return record;
  }

  MonitorHandlers<MouseDown> mice_;
  MonitorHandlers<KeyDown> keys_;
  MonitorHandlers<MouseEvent> events_;
  MonitorHandlers<KeyEvent> keyEvents_;
  ButtonRecord record_ = availableRecord();
};

}  // namespace zq::platform::testing
