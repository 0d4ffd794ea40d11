/*
 * Converts the displays and pointer an adapter reports in Qt's top-left space into the placement
 * space, whose origin is the first listed screen's bottom-left corner, with y growing upwards.
 * Each query asks qtScreens() afresh, so it sees the current screens. With no screens, the
 * transforms return their input and the screen queries return nothing.
 */
#include "platform/desktop/Screens.h"

namespace zq::platform {

namespace {

// The main screen's frame in Qt's space fixes the transform: its bottom-left corner is the origin
// of the placement space.
std::optional<QRectF> mainQtFrame(const QList<Screens::QtScreen>& screens) {
  if (screens.isEmpty()) return std::nullopt;
  return QRectF(screens.first().geometry);
}

}  // namespace

QRectF Screens::fromTopLeft(const QRectF& rect) const {
  const std::optional<QRectF> main = mainQtFrame(qtScreens());
  if (!main) return rect;
  // For a main frame of (0, 0, 1920, 1080), bottom is 1080, so the Qt rect (100, 50, 200, 100)
  // becomes (100, 930, 200, 100): its lower edge sits 930 units above the main screen's bottom.
  const double bottom = main->y() + main->height();
  return QRectF(rect.x() - main->x(), bottom - rect.y() - rect.height(), rect.width(), rect.height());
}

QRectF Screens::toTopLeft(const QRectF& rect) const {
  const std::optional<QRectF> main = mainQtFrame(qtScreens());
  if (!main) return rect;
  // Flipping y is its own inverse, so only the x offset changes sign.
  const double bottom = main->y() + main->height();
  return QRectF(rect.x() + main->x(), bottom - rect.y() - rect.height(), rect.width(), rect.height());
}

// A zero-sized rectangle makes its top-left corner go through the same flip as a point.
QPointF Screens::fromTopLeft(QPointF point) const { return fromTopLeft(QRectF(point, QSizeF(0, 0))).topLeft(); }

QPointF Screens::toTopLeft(QPointF point) const { return toTopLeft(QRectF(point, QSizeF(0, 0))).topLeft(); }

ScreenInfo Screens::toInfo(const QtScreen& screen) const {
  return ScreenInfo{screen.name, fromTopLeft(QRectF(screen.geometry)), fromTopLeft(QRectF(screen.availableGeometry))};
}

QList<ScreenInfo> Screens::screens() const {
  QList<ScreenInfo> result;
  for (const QtScreen& screen : qtScreens()) result << toInfo(screen);
  return result;
}

std::optional<ScreenInfo> Screens::mainScreen() const {
  const QList<QtScreen> all = qtScreens();
  if (all.isEmpty()) return std::nullopt;
  return toInfo(all.first());
}

QPointF Screens::mouseLocation() const { return fromTopLeft(qtCursorPosition()); }

std::optional<ScreenInfo> Screens::screenContaining(QPointF point) const {
  for (const ScreenInfo& screen : screens()) {
    if (frameContains(screen.frame, point)) return screen;
  }
  return std::nullopt;
}

std::optional<ScreenInfo> Screens::screenContainingOrMain(QPointF point) const {
  if (std::optional<ScreenInfo> screen = screenContaining(point)) return screen;
  return mainScreen();
}

}  // namespace zq::platform
