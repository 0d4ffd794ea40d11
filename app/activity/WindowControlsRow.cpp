/*
 * Three painted circles sit inside a group widget; the row watches the group's enter and leave
 * through an event filter, and each button reports its own enter and leave. Symbols are turned on
 * only when a button is entered and turned off only when the group is left. Moving across the
 * spacing between buttons therefore keeps them showing. Each press sends its event first and then
 * acts on QApplication::activeWindow.
 */
#include "app/activity/WindowControlsRow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "app/ui/SymbolImage.h"

namespace zq {

WindowControlButton::WindowControlButton(const QColor& colour, const QString& symbol,
                                         std::function<void(bool)> onHoverChange, std::function<void()> action,
                                         QWidget* parent)
    : QAbstractButton(parent), colour_(colour), symbol_(symbol), onHoverChange_(std::move(onHoverChange)) {
  setFixedSize(kDiameter, kDiameter);
  setFocusPolicy(Qt::NoFocus);
  // The action is optional; without one, clicks do nothing.
  if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void WindowControlButton::setShowSymbol(bool show) {
  // A repaint happens only when the value actually changes.
  if (show == showSymbol_) return;
  showSymbol_ = show;
  update();
}

void WindowControlButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The circle is inset by half the pen width so the 0.5 outline stays inside the 10 pixel widget.
  const QRectF circle =
      QRectF(rect()).adjusted(kOutlineWidth / 2, kOutlineWidth / 2, -kOutlineWidth / 2, -kOutlineWidth / 2);
  painter.setBrush(colour_);
  QColor outline(Qt::black);
  outline.setAlphaF(float(kOutlineOpacity));
  painter.setPen(QPen(outline, kOutlineWidth));
  painter.drawEllipse(circle);
  if (!showSymbol_) return;
  QColor ink(Qt::black);
  ink.setAlphaF(float(kSymbolOpacity));
  // symbolImage takes whole pixels, so 6.5 is rounded up to 7.
  const int pixels = int(std::ceil(kSymbolPixelSize));
  const QPixmap image = symbolImage(symbol_, pixels, ink, devicePixelRatioF());
  const QSizeF size = image.deviceIndependentSize();
  painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), image);
}

void WindowControlButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  if (onHoverChange_) onHoverChange_(true);
}

void WindowControlButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  if (onHoverChange_) onHoverChange_(false);
}

WindowControlsRow::WindowControlsRow(ActivityEvents events, QWidget* parent)
    : QWidget(parent), events_(std::move(events)) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  group_ = new QWidget(this);
  group_->setAttribute(Qt::WA_Hover);
  // The filter lets the row see the group's own enter and leave events.
  group_->installEventFilter(this);
  auto* stack = new QHBoxLayout(group_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kSpacing);
  auto hover = [this](bool hovering) { buttonHoverChanged(hovering); };
  buttons_ << new WindowControlButton(
      QColor::fromRgbF(1.0f, 0.451f, 0.416f), QStringLiteral("xmark"), hover, [this] { pressClose(); }, group_);
  buttons_ << new WindowControlButton(
      QColor::fromRgbF(0.996f, 0.737f, 0.18f), QStringLiteral("minus"), hover, [this] { pressMinimize(); }, group_);
  buttons_ << new WindowControlButton(
      QColor::fromRgbF(0.098f, 0.765f, 0.196f), QStringLiteral("plus"), hover, [this] { pressZoom(); }, group_);
  for (WindowControlButton* button : buttons_) stack->addWidget(button, 0, Qt::AlignVCenter);
  outer->addWidget(group_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  outer->addStretch(1);
}

bool WindowControlsRow::eventFilter(QObject* watched, QEvent* event) {
  // Entering the group changes nothing, because rowHoverChanged acts only on leaving.
  if (watched == group_ && event->type() == QEvent::Leave) rowHoverChanged(false);
  if (watched == group_ && event->type() == QEvent::Enter) rowHoverChanged(true);
  return QWidget::eventFilter(watched, event);
}

void WindowControlsRow::buttonHoverChanged(bool hovering) {
  // Leaving a single button is ignored, so symbols stay visible while moving between buttons.
  if (hovering) setHoveringGroup(true);
}

void WindowControlsRow::rowHoverChanged(bool hovering) {
  if (!hovering) setHoveringGroup(false);
}

void WindowControlsRow::setHoveringGroup(bool hovering) {
  isHoveringGroup_ = hovering;
  for (WindowControlButton* button : buttons_) button->setShowSymbol(hovering);
}

void WindowControlsRow::pressClose() {
  events_.send(QStringLiteral("activity_window_close_pressed"), ActivityEvents::kWindowControls,
               QStringLiteral("window_close"), QStringLiteral("button"));
  // With no active window, only the event is sent.
  if (QWidget* key = QApplication::activeWindow()) key->close();
}

void WindowControlsRow::pressMinimize() {
  events_.send(QStringLiteral("activity_window_minimize_pressed"), ActivityEvents::kWindowControls,
               QStringLiteral("window_minimize"), QStringLiteral("button"));
  if (QWidget* key = QApplication::activeWindow()) key->showMinimized();
}

void WindowControlsRow::pressZoom() {
  events_.send(QStringLiteral("activity_window_zoom_pressed"), ActivityEvents::kWindowControls,
               QStringLiteral("window_zoom"), QStringLiteral("button"));
  QWidget* key = QApplication::activeWindow();
  if (!key) return;
  // A window of fixed size keeps its size; the window manager decides for the others.
  if (key->isMaximized()) {
    key->showNormal();
  } else {
    // A window that is not maximized, whether normal or minimized, is asked to maximize.
    key->showMaximized();
  }
}

}  // namespace zq
