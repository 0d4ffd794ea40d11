#include "platform/desktop/QtPanels.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <vector>

#include "platform/desktop/BackgroundDrag.h"
#include "platform/desktop/WindowManagerMoveLog.h"
#include "platform/desktop/X11WindowPlacement.h"

// X11 last: it defines None, Bool, Status and friends.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace zq::platform {

namespace {

// The rounded outline as a region: a polygon of the path is exact enough at panel sizes.
QRegion roundedRegion(const QRect& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect), radius, radius);
  return QRegion(path.toFillPolygon().toPolygon());
}

// The Xlib connection Qt draws through; null off X11 (offscreen tests).
Display* qtDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// Sets the window's input shape to the region in device pixels (an empty region: everywhere).
void setInputShape(QWidget& window, const QRegion& region) {
  Display* display = qtDisplay();
  if (!display) return;
  const unsigned long id = window.winId();
  int eventBase = 0;
  int errorBase = 0;
  if (!XShapeQueryExtension(display, &eventBase, &errorBase)) return;
  if (region.isEmpty()) {
    XShapeCombineMask(display, id, ShapeInput, 0, 0, 0L, ShapeSet);
  } else {
    const qreal ratio = window.devicePixelRatioF();
    std::vector<XRectangle> rectangles;
    for (const QRect& rect : region) {
      const QRect scaled((QPointF(rect.topLeft()) * ratio).toPoint(), (QSizeF(rect.size()) * ratio).toSize());
      rectangles.push_back(
          {short(scaled.x()), short(scaled.y()), (unsigned short)scaled.width(), (unsigned short)scaled.height()});
    }
    XShapeCombineRectangles(display, id, ShapeInput, 0, 0, rectangles.data(), int(rectangles.size()), ShapeSet,
                            Unsorted);
  }
  XFlush(display);
}

}  // namespace

QtPanels::QtPanels(std::function<bool()> compositing) : compositing_(std::move(compositing)) {}

bool QtPanels::hasCompositingManager() const { return compositing_ && compositing_(); }

void QtPanels::configure(QWidget& window, const PanelStyle& style) {
  // Qt makes every tool window a transient (of the application's hidden leader window when it has
  // no parent); a plain window is transient for nothing, and gets its utility type before its
  // first map.
  Qt::WindowFlags flags = (style.transientForParent ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint;
  if (style.ignoresMouseEvents) flags |= Qt::WindowTransparentForInput;
  if (style.bypassesWindowManager) flags |= Qt::X11BypassWindowManagerHint;
  if (!style.hasShadow) flags |= Qt::NoDropShadowWindowHint;
  window.setWindowFlags(flags);
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  window.setAttribute(Qt::WA_TranslucentBackground, hasCompositingManager());
  // A panel closing is never the application's last window closing.
  window.setAttribute(Qt::WA_QuitOnClose, false);
  window.setFocusPolicy(Qt::NoFocus);
  if (style.movableByBackground) BackgroundDrag::install(window);
  if (!style.bypassesWindowManager) {
    WindowManagerMoveLog::install(window, [this](const QWidget& w) { return frameOnScreen(w); });
  }
  recordStyle(window, style);
}

void QtPanels::setFrame(QWidget& window, const QRect& frame) {
  recordPlacedFrame(window, frame);
  // Hidden, this only stores the frame: Qt creates and maps the window with it. Shown, Qt sends
  // the window manager a configure request for the client window (static gravity), which moves
  // it exactly there.
  window.setGeometry(frame);
}

void QtPanels::orderFront(QWidget& window) {
  const PanelStyle style = styleOf(window);
  // A transient panel is a Qt tool window, which Qt already gives the utility type, and taskbars
  // leave transients out. Creating its X window ahead of Qt's own show changes how Qt routes
  // presses on its parent, so only the panels that are transient for nothing are prepared here.
  if (!window.isVisible() && !style.bypassesWindowManager && !style.transientForParent) {
    X11WindowPlacement::prepareManagedPanel(window.winId());
  }
  window.show();
  window.raise();
}

std::optional<QRect> QtPanels::frameOnScreen(const QWidget& window) const {
  if (!window.isVisible() || !window.internalWinId()) return std::nullopt;
  return X11WindowPlacement::viewableFrame(window.internalWinId());
}

void QtPanels::orderOut(QWidget& window) { window.hide(); }

void QtPanels::setAlpha(QWidget& window, double alpha) { window.setWindowOpacity(alpha); }

void QtPanels::applyRoundedShape(QWidget& window, double radius) {
  if (hasCompositingManager()) {
    window.clearMask();
    return;
  }
  window.setMask(roundedRegion(window.rect(), radius));
}

void QtPanels::cutToRegion(QWidget& window, const QRegion& region) {
  if (hasCompositingManager()) {
    window.clearMask();
    setInputShape(window, region);
    return;
  }
  setInputShape(window, QRegion());
  if (region.isEmpty()) {
    window.clearMask();
  } else {
    window.setMask(region);
  }
}

}  // namespace zq::platform
