#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zq::platform {

// System-wide hot keys, in the vocabulary the rest of the program stores: virtual key codes, a
// modifier mask of command 0x100, shift 0x200, option 0x800 and control 0x1000, and a hot-key
// identity of a four-character signature and a number. Events arrive on the main thread and are
// offered to the installed handlers, newest first, until one answers something other than
// kEventNotHandledErr.
class HotKeyBackend {
 public:
  static constexpr int32_t kNoErr = 0;
  static constexpr int32_t kEventNotHandledErr = -9874;
  static constexpr int32_t kHotKeyExistsErr = -9878;   // taken by us or by another client
  static constexpr int32_t kHotKeyInvalidErr = -9879;  // no such key on this keyboard

  static constexpr uint32_t kCmdKey = 0x100;
  static constexpr uint32_t kShiftKey = 0x200;
  static constexpr uint32_t kOptionKey = 0x800;
  static constexpr uint32_t kControlKey = 0x1000;

  struct HotKeyID {
    uint32_t signature = 0;
    uint32_t id = 0;
    bool operator==(const HotKeyID&) const = default;
  };
  enum class EventKind : uint32_t { pressed = 5, released = 6 };
  struct Event {
    EventKind kind = EventKind::pressed;
    // Nothing when the event carries no readable identity.
    std::optional<HotKeyID> hotKeyID;
  };
  // A registration; 0 is none.
  using HotKeyRef = uint64_t;
  using EventHandler = std::function<int32_t(const Event&)>;

  // Keeps a handler installed; destroying (or resetting) it removes the handler, after which no
  // event reaches it. It may outlive the backend.
  class HandlerToken {
   public:
    HandlerToken() = default;
    HandlerToken(HandlerToken&&) noexcept = default;
    HandlerToken& operator=(HandlerToken&&) noexcept = default;
    ~HandlerToken() { reset(); }
    void reset();
    explicit operator bool() const { return !list_.expired(); }

   private:
    friend class HotKeyBackend;
    struct List;
    HandlerToken(std::weak_ptr<List> list, uint64_t id) : list_(std::move(list)), id_(id) {}
    std::weak_ptr<List> list_;
    uint64_t id_ = 0;
  };

  HotKeyBackend();
  virtual ~HotKeyBackend();
  HotKeyBackend(const HotKeyBackend&) = delete;
  HotKeyBackend& operator=(const HotKeyBackend&) = delete;

  [[nodiscard]] HandlerToken installEventHandler(EventHandler handler);
  size_t installedHandlerCount() const;

  // Answers kNoErr and sets `ref`, or an error and leaves `ref` at 0.
  virtual int32_t registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id, HotKeyRef& ref) = 0;
  virtual int32_t unregisterHotKey(HotKeyRef ref) = 0;
  // Whether the key of a pressed hot key is still down. Until it is released the keyboard
  // belongs to us: the focused window has lost the focus for the moment, and keys we send would
  // come back to us.
  virtual bool isHotKeyHeld() const { return false; }

 protected:
  int32_t dispatch(const Event& event);

 private:
  std::shared_ptr<HandlerToken::List> handlers_;
};

}  // namespace zq::platform
