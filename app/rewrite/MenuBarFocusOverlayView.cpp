/*
 * Covers a screen with a blue layer that has a circular hole over a focus rectangle. startFade
 * records a start time and ticks fadeStep on the scheduler. Over the reveal time the hole shrinks
 * from a circle three screen widths across to its final radius. Meanwhile the alpha falls along an
 * exponential curve until it drops below a floor or the duration ends; then finish stops the timer
 * and calls onDismiss once. A click finishes early, and stop silences both the timer and the
 * callback. Without translucency, the hole is cut from the window mask.
 */
#include "app/rewrite/MenuBarFocusOverlayView.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "app/rewrite/OverlayPalette.h"

namespace zq {

namespace {
// e^-2: the level the fade curve reaches at its end.
constexpr double kFadeFloor = 0.1353352832366127;
constexpr double kStartDiameterInScreenWidths = 3.0;
}  // namespace

MenuBarFocusOverlayView::Hole MenuBarFocusOverlayView::hole(const QRectF& screenFrame, const QRectF& focusRect) {
  const QRectF local(focusRect.x() - screenFrame.x(), focusRect.y() - screenFrame.y(), focusRect.width(),
                     focusRect.height());
  // The centre is taken relative to the screen frame. The radius is the focus rect's longer side
  // plus twice kPadding, so a 40×20 rect gets 40 + 2 × kPadding.
  return Hole{local.center(), std::max(local.width(), local.height()) + 2 * kPadding};
}

double MenuBarFocusOverlayView::revealRadius(double elapsedSeconds, double finalRadius, double screenWidth) {
  // The start radius is half of three screen widths; for a 1000-wide screen that is 1500.
  const double startRadius = kStartDiameterInScreenWidths * screenWidth / 2;
  // Clamping holds the start radius before time 0 and the final radius after the reveal.
  const double progress = std::clamp(elapsedSeconds / kRevealSeconds, 0.0, 1.0);
  const double eased = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(progress);
  // OutQuad shrinks the hole quickly at first, then slows toward the final radius.
  return startRadius + (finalRadius - startRadius) * eased;
}

std::optional<double> MenuBarFocusOverlayView::fadeAlpha(double elapsedSeconds, double durationSeconds) {
  // kMinimumDuration keeps a zero or tiny duration from dividing by zero.
  const double progress = std::min(elapsedSeconds / std::max(durationSeconds, kMinimumDuration), 1.0);
  if (progress >= 1.0) return std::nullopt;
  const double level = std::exp(-2 * progress);
  // Rescales e^(−2p) so alpha runs from 1 at progress 0 to 0 at progress 1. At 0.5, (0.3679 −
  // 0.1353) / 0.8647 ≈ 0.269.
  const double alpha = (level - kFadeFloor) / (1 - kFadeFloor);
  // Reaching the alpha floor ends the fade before the duration runs out.
  if (alpha <= kAlphaFloor) return std::nullopt;
  return alpha;
}

MenuBarFocusOverlayView::MenuBarFocusOverlayView(platform::Scheduler& scheduler, const QRectF& screenFrame,
                                                 const QRectF& focusRect, double durationSeconds, bool translucent,
                                                 std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent),
      scheduler_(scheduler),
      screenFrame_(screenFrame),
      focusRect_(focusRect),
      overlayColor_(OverlayPalette::systemBlue()),
      duration_(durationSeconds),
      translucent_(translucent),
      onDismiss_(std::move(onDismiss)) {
  setAttribute(Qt::WA_TranslucentBackground, translucent);
}

MenuBarFocusOverlayView::~MenuBarFocusOverlayView() {
  if (fadeTimer_) fadeTimer_->cancel();
}

double MenuBarFocusOverlayView::elapsedSeconds() const {
  // Before startFade the elapsed time reads 0, so the radius is the start radius.
  if (!startTime_) return 0;
  return std::chrono::duration<double>(scheduler_.now() - *startTime_).count();
}

double MenuBarFocusOverlayView::currentRadius() const {
  return revealRadius(elapsedSeconds(), hole(screenFrame_, focusRect_).radius, screenFrame_.width());
}

void MenuBarFocusOverlayView::startFade() {
  startTime_ = scheduler_.now();
  QPointer<MenuBarFocusOverlayView> weak(this);
  fadeTimer_ = scheduler_.every(kFadeInterval, [weak] {
    if (weak) weak->fadeStep();
  });
  updateMask();
}

void MenuBarFocusOverlayView::stop() {
  if (fadeTimer_) fadeTimer_->cancel();
  fadeTimer_.reset();
  // Clearing the callback makes a later finish or click call nothing.
  onDismiss_ = nullptr;
}

void MenuBarFocusOverlayView::fadeStep() {
  if (!startTime_) return;
  const std::optional<double> alpha = fadeAlpha(elapsedSeconds(), duration_);
  if (!alpha) {
    finish();
    return;
  }
  alpha_ = *alpha;
  // The mask changes only while the hole shrinks; one extra tick past the reveal time applies the
  // final radius.
  if (elapsedSeconds() <= kRevealSeconds + kFadeInterval.count() / 1000.0) updateMask();
  update();
}

void MenuBarFocusOverlayView::finish() {
  if (fadeTimer_) fadeTimer_->cancel();
  fadeTimer_.reset();
  // Called once: a click after the end of the fade finds nothing to dismiss.
  std::function<void()> onDismiss = std::move(onDismiss_);
  onDismiss_ = nullptr;
  if (onDismiss) onDismiss();
}

QPointF MenuBarFocusOverlayView::holeCentreInWidget() const {
  const QPointF centre = hole(screenFrame_, focusRect_).centre;
  // Flips the vertical axis, so the focus position's y is counted up from the widget's bottom
  // edge.
  return QPointF(centre.x(), height() - centre.y());
}

void MenuBarFocusOverlayView::updateMask() {
  if (translucent_) return;
  const double radius = currentRadius();
  const QPointF centre = holeCentreInWidget();
  QPainterPath circle;
  circle.addEllipse(centre, radius, radius);
  // The hole is cut out of the window itself, so the person sees through it.
  window()->setMask(QRegion(rect()).subtracted(QRegion(circle.toFillPolygon().toPolygon())));
}

void MenuBarFocusOverlayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateMask();
}

void MenuBarFocusOverlayView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor blue = overlayColor_;
  if (translucent_) blue.setAlphaF(alpha_);
  const double radius = currentRadius();
  QPainterPath path;
  // With odd-even filling, the circle inside the rectangle is left unfilled as a hole.
  path.setFillRule(Qt::OddEvenFill);
  path.addRect(QRectF(rect()));
  path.addEllipse(holeCentreInWidget(), radius, radius);
  // The widget is cleared first so pixels from the previous radius do not stay behind in the hole.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.fillPath(path, blue);
}

void MenuBarFocusOverlayView::mousePressEvent(QMouseEvent* event) {
  // Accepting the press stops it from reaching any widget beneath.
  event->accept();
  finish();
}

}  // namespace zq
