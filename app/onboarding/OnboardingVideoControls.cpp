/*
 * Sits over a step video as a click target. Enter and leave events set hovering_, and paintEvent
 * draws a dim layer with the play or pause symbol only while hovering_ is set. A left press calls
 * the toggle function the owner gave, and setPlaying picks which symbol is drawn.
 */
#include "app/onboarding/OnboardingVideoControls.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/ui/SymbolImage.h"

namespace zq {

OnboardingVideoControls::OnboardingVideoControls(std::function<void()> toggle, QWidget* parent)
    : QWidget(parent), toggle_(std::move(toggle)) {
  setObjectName(QStringLiteral("onboardingVideoControls"));
  setAttribute(Qt::WA_Hover);
  setAccessibleName(QStringLiteral("Play or pause the video"));
}

void OnboardingVideoControls::setPlaying(bool playing) {
  playing_ = playing;
  update();
}

QString OnboardingVideoControls::symbolName() const {
  return playing_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

void OnboardingVideoControls::setHoveringForTesting(bool hovering) {
  hovering_ = hovering;
  update();
}

void OnboardingVideoControls::paintEvent(QPaintEvent*) {
  // When not hovering it paints nothing, so the video shows untouched.
  if (!hovering_) return;
  QPainter painter(this);
  // 0.15 × 255 gives an alpha of 38 across the whole widget.
  painter.fillRect(rect(), QColor(0, 0, 0, int(255 * kHoverDimOpacity)));
  const QPixmap symbol = symbolImage(symbolName(), kSymbolSide, Qt::white, devicePixelRatioF());
  const QRect box(QPoint(), QSize(kSymbolSide, kSymbolSide));
  // Moves the 32-pixel box so that its centre meets the widget's centre.
  painter.drawPixmap(box.translated(rect().center() - box.center()), symbol);
}

void OnboardingVideoControls::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QWidget::enterEvent(event);
}

void OnboardingVideoControls::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QWidget::leaveEvent(event);
}

void OnboardingVideoControls::mousePressEvent(QMouseEvent* event) {
  // Other buttons go to QWidget's handler. A left press is accepted whether or not a toggle
  // function was given.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  if (toggle_) toggle_();
}

}  // namespace zq
