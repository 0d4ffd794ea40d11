#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/ax/System.h"

typedef struct _AtspiAccessible AtspiAccessible;

namespace zq::ax {

// The accessibility interface on Linux: other applications through AT-SPI 2, this process's own
// windows through Qt's in-process accessibility interface (a synchronous bus call from our GUI
// thread into our own process would wait for itself until the time-out).
//
// The focused element is the one found last while it still has the focus, else the result of a
// walk of the application whose window is active. We register no event listener with the
// registry: that alone changes how Qt 5 applications handle every key (see connect()).
class AtspiSystem final : public System {
 public:
  // Every bus request waits at most this long; a hung application then answers
  // Error::CannotComplete instead of freezing us.
  static constexpr std::chrono::milliseconds kCallTimeout{250};
  // Requests to an application we saw only moments ago; libatspi otherwise lets them wait much
  // longer, and a host that hangs right after it appeared must not freeze us either.
  static constexpr std::chrono::milliseconds kStartupTimeout{250};
  // Bounds of the walk for the focused element: nodes visited (a request that fails counts as
  // one), depth, and time. The walk runs on the main thread, so a slow but answering application
  // must not keep it there longer than a moment.
  static constexpr int kMaxWalkNodes = 3000;
  static constexpr int kMaxWalkDepth = 40;
  static constexpr std::chrono::milliseconds kMaxWalkTime{300};
  // Waiting for the session bus's answer about the accessibility switch.
  static constexpr std::chrono::milliseconds kStatusCallTimeout{500};
  // What the person needs to know after the switch was turned on.
  static const QString kTrustGuidance;
  // What the person needs to know when the session has no accessibility service at all.
  static const QString kNoAccessibilityBusGuidance;
  // Logged once per process when the accessibility bus cannot be reached.
  static const QString kBusUnavailableLine;

  struct Options {
    // The process whose window is active (from the window manager); empty when unknown.
    std::function<std::optional<int64_t>()> activeProcess;
    // Brings the application of a process to the front; used for "AXFocusedApplication" writes.
    std::function<bool(int64_t pid)> activateProcess;
    // Shows the guidance after the switch was turned on by a prompting trust check.
    std::function<void(const QString& guidance)> presentGuidance;
  };

  AtspiSystem();
  explicit AtspiSystem(Options options);
  ~AtspiSystem() override;
  AtspiSystem(const AtspiSystem&) = delete;
  AtspiSystem& operator=(const AtspiSystem&) = delete;

  ElementRef systemWide() override;
  ElementRef applicationElement(int64_t pid) override;
  bool isTrusted(bool prompt) override;

  // Connects to the accessibility bus once. Without a bus (no at-spi2-core, a container, a
  // session bus without it) answers false for good: every read then answers Error::APIDisabled
  // and the trust check false, and one line is logged.
  bool connect();

  // The element with the keyboard focus, or the error that explains why there is none.
  Result focusedElement();
  // The application element of the active window's process.
  Result focusedApplication();
  Error setFocusedApplication(const Value& value);

 private:
  class FocusWalk;

  ElementRef ownFocusedElement() const;
  AtspiAccessible* validatedCachedFocus(std::optional<int64_t> activePid);
  AtspiAccessible* walkForFocus(std::optional<int64_t> activePid);
  void forgetCachedFocus();

  Options options_;
  bool connected_ = false;
  bool connectFailed_ = false;
  AtspiAccessible* cachedFocus_ = nullptr;
};

}  // namespace zq::ax
