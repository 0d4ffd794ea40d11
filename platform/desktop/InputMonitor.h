#pragma once

#include <QPointF>
#include <cstdint>
#include <functional>
#include <memory>

class QWindow;

namespace zq::platform {

// A mouse-down as the monitors see it.
struct MouseDown {
  bool rightButton = false;
  QPointF position;           // Qt's global top-left space
  QWindow* window = nullptr;  // our window that received it (local monitors only)
};

// A key press as the monitors see it: the virtual key code of the key table and the modifier
// flags held with it (0x20000 Shift, 0x40000 Control, 0x80000 Alt, 0x100000 Super).
struct KeyDown {
  uint16_t keyCode = 0;
  uint64_t modifierFlags = 0;
  QWindow* window = nullptr;  // our window that received it (local monitors only)
};

// Global and local mouse-down and key-down monitors. A global monitor sees presses delivered to
// other applications (not those on our own windows) and only observes them; a local one sees
// presses on our own windows and may swallow them. A monitor stays installed while its token
// lives. Main thread only.
class InputMonitor {
 public:
  using Token = std::shared_ptr<void>;
  using GlobalHandler = std::function<void(const MouseDown&)>;
  // Answers true to swallow the press (it does not reach its window).
  using LocalHandler = std::function<bool(const MouseDown&)>;
  using GlobalKeyHandler = std::function<void(const KeyDown&)>;
  using LocalKeyHandler = std::function<bool(const KeyDown&)>;

  virtual ~InputMonitor() = default;

  // Left and right presses only.
  [[nodiscard]] virtual Token addGlobalMouseDownMonitor(GlobalHandler handler) = 0;
  [[nodiscard]] virtual Token addLocalMouseDownMonitor(LocalHandler handler) = 0;
  // Keys of the key table only; key repeats are presses too.
  [[nodiscard]] virtual Token addGlobalKeyDownMonitor(GlobalKeyHandler handler) = 0;
  [[nodiscard]] virtual Token addLocalKeyDownMonitor(LocalKeyHandler handler) = 0;
};

}  // namespace zq::platform
