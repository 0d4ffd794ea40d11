/*
 * Resizes the window, then centres a frame of that size on the available area of its screen, or of
 * the primary screen; with no screen at all it is only resized.
 */
#include "app/settings/SettingsWindowGeometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace zq {

void placeCentred(QWidget& window, const QSize& size) {
  window.resize(size);
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame(QPoint(), size);
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace zq
