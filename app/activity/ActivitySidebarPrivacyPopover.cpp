/*
 * Builds and places the privacy popup: a heading, a fixed-size wrapped body and a flat Learn more
 * button, all laid out once in the constructor. showBelow centres the popup under an anchor and
 * keeps it within the anchor's screen. paintEvent draws the opaque rounded panel, and hideEvent
 * emits closed, which is how the owner learns that a click elsewhere dismissed it.
 */
#include "app/activity/ActivitySidebarPrivacyPopover.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityLabel.h"
#include "app/ui/GlassEffectStyle.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

const QString ActivitySidebarPrivacyPopover::kHeading = QStringLiteral("Your Activity Privacy");
const QString ActivitySidebarPrivacyPopover::kBody = QStringLiteral(
    "Zenquill only reads the text you polish and its surrounding context, nothing from other apps or files. That "
    "text is securely sent to the AI model and is never sold or used for advertising. All of your text is stored "
    "locally on your device, not on our servers.");

namespace {
// Pixels between the anchor's bottom edge and the popup's top edge.
constexpr int kAnchorGap = 4;
}

ActivitySidebarPrivacyPopover::ActivitySidebarPrivacyPopover(std::function<void()> onLearnMoreTap, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
  // The click that closes the popup is not delivered again to the widget underneath.
  setAttribute(Qt::WA_NoMouseReplay);
  // Lets the corners outside the rounded path stay transparent.
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(kSpacing);
  column->addWidget(new ActivityLabel(kHeading, kPixelSize, QFont::DemiBold,
                                      ActivityColors::ink(ActivityColors::kPrimaryText), this));
  auto* body =
      new ActivityLabel(kBody, kPixelSize, QFont::Normal, ActivityColors::ink(ActivityColors::kSecondaryText), this);
  body->setWordWrap(true);
  // Its full height at the popover's width, so no line is ever cut off.
  const int textWidth = kWidth - 2 * kPadding;
  body->setFixedWidth(textWidth);
  // For example, textWidth is 270 − 24 = 246, and the height is what the wrapped body needs at
  // that width.
  body->setFixedHeight(body->heightForWidth(textWidth));
  column->addWidget(body);
  learnMore_ = new QPushButton(QStringLiteral("Learn more"), this);
  learnMore_->setFlat(true);
  learnMore_->setCursor(Qt::PointingHandCursor);
  learnMore_->setFont(SystemFont::ofSize(kPixelSize));
  learnMore_->setAccessibleName(QStringLiteral("Learn more about privacy"));
  learnMore_->setAccessibleDescription(QStringLiteral("Opens the Zenquill Help Center in your browser."));
  // The link colour is the accent, resolved once here from the palette at construction.
  learnMore_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }")
                                .arg(SystemColors::accent().resolve(palette()).name()));
  // With an empty callback, the button does nothing.
  connect(learnMore_, &QPushButton::clicked, this, [onLearnMoreTap = std::move(onLearnMoreTap)] {
    if (onLearnMoreTap) onLearnMoreTap();
  });
  column->addWidget(learnMore_, 0, Qt::AlignLeft);
  adjustSize();
}

void ActivitySidebarPrivacyPopover::showBelow(QWidget& anchor) {
  // Resizes first so that width() is current before the popup is centred.
  adjustSize();
  const QPoint below = anchor.mapToGlobal(QPoint(anchor.width() / 2, anchor.height() + kAnchorGap));
  QRect frame(QPoint(below.x() - width() / 2, below.y()), size());
  if (const QScreen* screen = anchor.screen()) {
    const QRect area = screen->availableGeometry();
    // Clamps the left edge into the available area. The max keeps the upper bound from falling
    // below the lower one when the popup is wider than the screen, which pins it to the left edge.
    // For example, with an area of 0..1919, a width of 270 and a left edge of 1800, the result is
    // 1649.
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
  }
  move(frame.topLeft());
  show();
}

void ActivitySidebarPrivacyPopover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Inset by half a pixel so the 1-pixel border lands on whole pixels inside the widget.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  QColor fill = glassFill(GlassEffectStyle::standardWindow).resolve(palette());
  // Full alpha makes the panel opaque whatever the glass colour's own alpha is.
  fill.setAlpha(255);
  painter.fillPath(shape, fill);
  painter.setPen(QPen(ActivityColors::ink(ActivityColors::kBorder).resolve(palette()), 1));
  painter.drawPath(shape);
}

void ActivitySidebarPrivacyPopover::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Emitted on every hide, whether it came from a click outside or from any other cause.
  Q_EMIT closed();
}

}  // namespace zq
