#pragma once

#include <functional>

#include "platform/desktop/Panels.h"

namespace zq::platform {

// Panels as frameless Qt windows, kept above and never focused (WM_HINTS input false and shown
// without activation); override-redirect where the style bypasses the window manager. A managed
// panel is a utility window, transient for nothing unless its style asks for its parent, and off
// taskbars and pagers. Its frame goes to the manager in WM_NORMAL_HINTS before the first map (Qt
// writes the position as user-specified, with static gravity, whenever a window is given one
// before it is shown), so it is mapped where we put it.
class QtPanels final : public Panels {
 public:
  // compositing answers whether a compositing manager runs (asked on every call: one may start
  // or stop while we run).
  explicit QtPanels(std::function<bool()> compositing);

  bool hasCompositingManager() const override;
  void configure(QWidget& window, const PanelStyle& style) override;
  void setFrame(QWidget& window, const QRect& frame) override;
  void orderFront(QWidget& window) override;
  void orderOut(QWidget& window) override;
  void setAlpha(QWidget& window, double alpha) override;
  void applyRoundedShape(QWidget& window, double radius) override;
  void cutToRegion(QWidget& window, const QRegion& region) override;
  std::optional<QRect> frameOnScreen(const QWidget& window) const override;

 private:
  std::function<bool()> compositing_;
};

}  // namespace zq::platform
