/*
 * Each panel call applies what it can to the real widget and appends a line to calls. Front state,
 * alpha and cut region are kept per window in hashes keyed by widget pointer, so tests can read
 * them back without a window manager.
 */
#include "platform/testing/FakePanels.h"

#include <QWidget>

namespace zq::platform::testing {

void FakePanels::configure(QWidget& window, const PanelStyle& style) {
  // Tool, frameless, non-focusing and on-top flags are always set; translucency is set only when
  // the test claims a compositing manager.
  window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  window.setAttribute(Qt::WA_TranslucentBackground, compositing);
  recordStyle(window, style);
  calls << QStringLiteral("configure ") + window.objectName();
}

void FakePanels::setFrame(QWidget& window, const QRect& frame) {
  recordPlacedFrame(window, frame);
  window.setGeometry(frame);
  calls << QStringLiteral("frame %1 %2,%3 %4x%5")
               .arg(window.objectName())
               .arg(frame.x())
               .arg(frame.y())
               .arg(frame.width())
               .arg(frame.height());
}

void FakePanels::orderFront(QWidget& window) {
  window.show();
  // Front state is tracked apart from the widget's visibility, and only orderFront and orderOut
  // change it.
  front_[&window] = true;
  calls << QStringLiteral("front ") + window.objectName();
}

void FakePanels::orderOut(QWidget& window) {
  window.hide();
  front_[&window] = false;
  calls << QStringLiteral("out ") + window.objectName();
}

void FakePanels::setAlpha(QWidget& window, double alpha) {
  alpha_[&window] = alpha;
  calls << QStringLiteral("alpha %1 %2").arg(window.objectName()).arg(alpha);
}

// The radius is ignored; only the call is logged.
void FakePanels::applyRoundedShape(QWidget& window, double /*radius*/) {
  calls << QStringLiteral("shape ") + window.objectName();
}

void FakePanels::cutToRegion(QWidget& window, const QRegion& region) {
  cut_[&window] = region;
  // The call log keeps only the bounding rectangle, while cutRegion returns the full region.
  const QRect bounds = region.boundingRect();
  calls << QStringLiteral("cut %1 %2,%3 %4x%5")
               .arg(window.objectName())
               .arg(bounds.x())
               .arg(bounds.y())
               .arg(bounds.width())
               .arg(bounds.height());
}

std::optional<QRect> FakePanels::frameOnScreen(const QWidget& window) const {
  // A window never ordered front, or ordered out since, reads as off screen.
  if (!isFront(&window)) return std::nullopt;
  return window.geometry();
}

bool FakePanels::isFront(const QWidget* window) const { return front_.value(window, false); }

// A window never given an alpha reads as opaque, 1.0.
double FakePanels::alpha(const QWidget* window) const { return alpha_.value(window, 1.0); }

QStringList FakePanels::callsFor(const QString& name) const {
  QStringList result;
  for (const QString& call : calls) {
    // Field 1 of the space-separated line is the window name; for example, "frame panel 1,2 3x4"
    // matches "panel".
    if (call.section(' ', 1, 1) == name) result << call;
  }
  return result;
}

}  // namespace zq::platform::testing
