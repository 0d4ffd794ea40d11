#include "platform/desktop/QtPanels.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include "platform/desktop/BackgroundDrag.h"

namespace zq::platform {

namespace {

// The rounded outline as a region: a polygon of the path is exact enough at panel sizes.
QRegion roundedRegion(const QRect& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect), radius, radius);
  return QRegion(path.toFillPolygon().toPolygon());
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

}  // namespace zq::platform
