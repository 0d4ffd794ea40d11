#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/x11/HotKeyBackend.h"

namespace zq::platform {
class AttentionRequest;
class Scheduler;
}  // namespace zq::platform

namespace zq {

// The registry of our system-wide hot keys: registers combinations under the signature ZQMN with
// numbers counted from 1, keeps a press handler (answering whether it handled the press) and an
// optional release handler per number, and turns hot-key events into calls of them. Main thread
// only. Destroying it releases its hot keys and removes its event handler, so no later event
// reaches it.
class GlobalHotkeyCenter {
 public:
  using PressHandler = std::function<bool()>;
  using ReleaseHandler = std::function<void()>;
  using HotKeyBackend = platform::HotKeyBackend;

  static constexpr uint32_t kSignature =
      (uint32_t('Z') << 24) | (uint32_t('Q') << 16) | (uint32_t('M') << 8) | uint32_t('N');

  GlobalHotkeyCenter(HotKeyBackend& backend, platform::Scheduler& scheduler, platform::AttentionRequest& attention);
  ~GlobalHotkeyCenter();
  GlobalHotkeyCenter(const GlobalHotkeyCenter&) = delete;
  GlobalHotkeyCenter& operator=(const GlobalHotkeyCenter&) = delete;

  // The modifier mask of hot keys from stored modifier flags; only command, shift, option and
  // control count.
  static uint32_t carbonModifiers(uint64_t flags);

  // Registers one combination under the next number (spent even when the registration fails).
  // A name gives the success line and the named failure line; without one there is no success
  // line. A failure also asks for the person's attention on a later turn. Answers whether the
  // combination was registered.
  bool registerHotKey(uint32_t keyCode, uint64_t modifiers, const std::optional<QString>& name, PressHandler onPress,
                      ReleaseHandler onRelease = {});
  // Releases every hot key and starts numbering at 1 again.
  void unregisterAll();
  // Calls the handler of an event's number and answers the event's status.
  int32_t handleHotKeyEvent(const std::optional<HotKeyBackend::Event>& event);

  uint32_t nextId() const { return nextId_; }
  size_t registeredCount() const { return hotKeyRefs_.size(); }

 private:
  HotKeyBackend& backend_;
  platform::Scheduler& scheduler_;
  platform::AttentionRequest& attention_;
  std::vector<std::optional<HotKeyBackend::HotKeyRef>> hotKeyRefs_;
  std::map<uint32_t, PressHandler> pressHandlers_;
  std::map<uint32_t, ReleaseHandler> releaseHandlers_;
  uint32_t nextId_ = 1;
  HotKeyBackend::HandlerToken handlerToken_;
};

}  // namespace zq
