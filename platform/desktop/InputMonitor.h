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

// Any key event as the key-event monitors see it: a press (repeats included), a release, or a
// change of the modifier keys held (a modifier key going down or up; its key code is 0). The
// flags are the modifiers held once the event has happened.
struct KeyEvent {
  enum class Kind { down, up, flagsChanged };
  Kind kind = Kind::down;
  uint16_t keyCode = 0;
  uint64_t modifierFlags = 0;
  QWindow* window = nullptr;  // our window that received it (local monitors only)
};

// The mouse events a monitor can ask for beyond the plain presses above, as bits of a mask.
enum MouseEventKind : unsigned {
  kMouseDown = 1,     // buttons 1 (left), 2 (middle) and 3 (right)
  kMouseUp = 2,       // the same buttons let go
  kMouseDragged = 4,  // the pointer moved while one of them is held
  kMouseScroll = 8,   // wheel and touchpad scrolling (X buttons 4 to 7)
};

// One mouse event of the kinds above.
struct MouseEvent {
  MouseEventKind kind = kMouseDown;
  int button = 1;             // 1 to 3, or 4 to 7 for scrolls; 0 for drags
  QPointF position;           // Qt's global top-left space
  QWindow* window = nullptr;  // our window that received it (local monitors only)
};

// What a monitor saw of the mouse buttons and of input in general, so that someone who looks only
// now and then misses no press or release between two looks. Positions are where the pointer was
// at that press or release, in Qt's global top-left space.
struct ButtonRecord {
  bool available = false;  // the monitor sees the buttons of every application
  bool held = false;       // one of buttons 1 to 3 is down now
  uint64_t presses = 0;    // of buttons 1 to 3, since the monitor started
  uint64_t releases = 0;
  QPointF lastPress;
  QPointF lastRelease;
  // Where the press that the last release ended was (a new press may have come since).
  QPointF pressOfLastRelease;
  // Every key and button event of any application (scrolls included): unchanged means nobody has
  // typed, clicked or scrolled since.
  uint64_t inputEvents = 0;
};

// Global and local mouse and key monitors. A global monitor sees presses delivered to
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
  using GlobalKeyEventHandler = std::function<void(const KeyEvent&)>;
  // Answers true to swallow the event.
  using LocalKeyEventHandler = std::function<bool(const KeyEvent&)>;
  using GlobalMouseHandler = std::function<void(const MouseEvent&)>;
  // Answers true to swallow the event.
  using LocalMouseHandler = std::function<bool(const MouseEvent&)>;

  virtual ~InputMonitor() = default;

  // Left and right presses only.
  [[nodiscard]] virtual Token addGlobalMouseDownMonitor(GlobalHandler handler) = 0;
  [[nodiscard]] virtual Token addLocalMouseDownMonitor(LocalHandler handler) = 0;
  // Keys of the key table only; key repeats are presses too.
  [[nodiscard]] virtual Token addGlobalKeyDownMonitor(GlobalKeyHandler handler) = 0;
  [[nodiscard]] virtual Token addLocalKeyDownMonitor(LocalKeyHandler handler) = 0;
  // Presses, releases and modifier changes of keys of the key table.
  [[nodiscard]] virtual Token addGlobalKeyEventMonitor(GlobalKeyEventHandler handler) = 0;
  [[nodiscard]] virtual Token addLocalKeyEventMonitor(LocalKeyEventHandler handler) = 0;
  // Mouse events of the kinds in `kinds` (a mask of MouseEventKind bits).
  [[nodiscard]] virtual Token addGlobalMouseMonitor(unsigned kinds, GlobalMouseHandler handler) = 0;
  [[nodiscard]] virtual Token addLocalMouseMonitor(unsigned kinds, LocalMouseHandler handler) = 0;
  // Read without asking the display server: the monitor keeps it up to date from its events.
  virtual ButtonRecord buttonRecord() const = 0;
};

}  // namespace zq::platform
