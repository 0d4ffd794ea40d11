#include "platform/desktop/OwnVisibleWindows.h"

#include <QApplication>
#include <QWidget>

namespace zq::platform {

bool OwnVisibleWindows::isTrayIconWindow(const QWidget& window) {
  // Qt's X11 tray icon is a widget of this class, docked into the tray through XEmbed.
  return window.inherits("QSystemTrayIconSys");
}

bool OwnVisibleWindows::any() {
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && !isTrayIconWindow(*widget)) return true;
  }
  return false;
}

}  // namespace zq::platform
