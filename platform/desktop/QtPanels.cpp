#include "platform/desktop/QtPanels.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <vector>

#include "platform/desktop/BackgroundDrag.h"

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
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint;
  if (style.ignoresMouseEvents) flags |= Qt::WindowTransparentForInput;
  if (style.bypassesWindowManager) flags |= Qt::X11BypassWindowManagerHint;
  if (!style.hasShadow) flags |= Qt::NoDropShadowWindowHint;
  window.setWindowFlags(flags);
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  window.setAttribute(Qt::WA_TranslucentBackground, hasCompositingManager());
  window.setFocusPolicy(Qt::NoFocus);
  if (style.movableByBackground) BackgroundDrag::install(window);
  recordStyle(window, style);
}

void QtPanels::setFrame(QWidget& window, const QRect& frame) { window.setGeometry(frame); }

void QtPanels::orderFront(QWidget& window) {
  window.show();
  window.raise();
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
