/*
 * Draws the "Try again" link as centred text in an underlined medium-weight font, with the ink
 * switching from secondary to strong while the pointer is over it. Enter and leave events, or
 * tests through setHoveringForTesting, set the hover flag that paintEvent reads, and each change
 * calls update() to repaint.
 */
#include "app/review/OfflineTryAgainButton.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/ui/SystemFont.h"
#include "app/ui/ThemeColors.h"

namespace zq {

OfflineTryAgainButton::OfflineTryAgainButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
  setText(QStringLiteral("Try again"));
  QFont font = SystemFont::ofSize(kFontPixelSize, QFont::Medium);
  font.setUnderline(true);
  setFont(font);
  setCursor(Qt::PointingHandCursor);
  // The emptiness check runs at each click, so an empty std::function is allowed and a click then
  // does nothing.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) action_();
  });
}

void OfflineTryAgainButton::setHoveringForTesting(bool hovering) {
  isHovering_ = hovering;
  update();
}

QSize OfflineTryAgainButton::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 2, metrics.height()};
}

void OfflineTryAgainButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen((isHovering_ ? ThemeColors::inkStrong() : ThemeColors::inkSecondary()).resolve(palette()));
  painter.drawText(rect(), Qt::AlignCenter, text());
}

void OfflineTryAgainButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  isHovering_ = true;
  update();
}

void OfflineTryAgainButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  isHovering_ = false;
  update();
}

}  // namespace zq
