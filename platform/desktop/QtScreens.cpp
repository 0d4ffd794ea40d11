/*
 * Supplies Screens with Qt's displays and pointer: the primary screen comes first, then every
 * other screen in Qt's order, each with full and available geometry in top-left space.
 */
#include "platform/desktop/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace zq::platform {

QList<Screens::QtScreen> QtScreens::qtScreens() const {
  QList<QtScreen> result;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) result << QtScreen{primary->name(), primary->geometry(), primary->availableGeometry()};
  for (QScreen* screen : QGuiApplication::screens()) {
    // Skipped here because the primary was already added first.
    if (screen == primary) continue;
    result << QtScreen{screen->name(), screen->geometry(), screen->availableGeometry()};
  }
  return result;
}

QPointF QtScreens::qtCursorPosition() const { return QCursor::pos(); }

}  // namespace zq::platform
