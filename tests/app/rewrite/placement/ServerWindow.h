#pragma once

#include <QRect>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zq::testsupport {

// What the X server itself says about one of our windows, asked over a connection of the test's
// own (never through Qt, whose geometry is its belief, not the server's).
class ServerWindow {
 public:
  struct NormalHints {
    bool userPosition = false;     // USPosition
    bool programPosition = false;  // PPosition
    QPoint position;
  };

  ServerWindow();
  ~ServerWindow();
  ServerWindow(const ServerWindow&) = delete;
  ServerWindow& operator=(const ServerWindow&) = delete;

  bool isConnected() const { return display_ != nullptr; }
  // The window's rectangle in root coordinates while it is viewable; nothing otherwise.
  std::optional<QRect> viewableFrame(std::uintptr_t window) const;
  std::optional<NormalHints> normalHints(std::uintptr_t window) const;
  // Atom names of _NET_WM_WINDOW_TYPE and _NET_WM_STATE, in property order.
  QStringList windowTypes(std::uintptr_t window) const;
  QStringList states(std::uintptr_t window) const;
  bool hasTransientFor(std::uintptr_t window) const;
  // Where the pointer is, in root coordinates.
  QPoint pointer() const;
  // Asks the window manager to move the window, as a pager or a person's key binding would.
  void requestMove(std::uintptr_t window, QPoint position) const;

 private:
  QStringList atomList(std::uintptr_t window, const char* property) const;
  void* display_ = nullptr;
};

}  // namespace zq::testsupport
