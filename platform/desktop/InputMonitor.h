#pragma once

#include <QPointF>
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

// Global and local mouse-down monitors. A global monitor sees presses delivered to other
// applications (not those on our own windows); a local one sees presses on our own windows and
// may swallow them. A monitor stays installed while its token lives. Main thread only.
class InputMonitor {
 public:
  using Token = std::shared_ptr<void>;
  using GlobalHandler = std::function<void(const MouseDown&)>;
  // Answers true to swallow the press (it does not reach its window).
  using LocalHandler = std::function<bool(const MouseDown&)>;

  virtual ~InputMonitor() = default;

  // Left and right presses only.
  [[nodiscard]] virtual Token addGlobalMouseDownMonitor(GlobalHandler handler) = 0;
  [[nodiscard]] virtual Token addLocalMouseDownMonitor(LocalHandler handler) = 0;
};

}  // namespace zq::platform
