/*
 * Builds the "No text selected" panel: a title and a wrapping message above a row of one or two
 * equally stretched buttons, painted as a rounded, stroked panel. Button clicks call the Content
 * callbacks when they are set. Hover goes out through onHoverChange only after real pointer motion
 * over the panel or any of its children, and is cleared on leave, so the first report is always
 * true.
 */
#include "app/rewrite/NoSelectionView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/rewrite/OverlayButton.h"
#include "app/rewrite/OverlayPalette.h"

namespace zq {

namespace {
// Pixel gaps: between the text block and the buttons, between title and message, and between the
// two buttons.
constexpr int kStackSpacing = 16;
constexpr int kTextSpacing = 4;
constexpr int kButtonSpacing = 10;
constexpr int kTitlePixelSize = 15;
constexpr int kMessagePixelSize = 13;

// Makes a centred label with its own pixel size, weight and text colour, setting the colour
// through the WindowText role that QLabel paints with; the parent owns it.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

}  // namespace

NoSelectionView::NoSelectionView(Content content, bool translucent, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), translucent_(translucent) {
  setFixedWidth(kWidth);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  stack->setSpacing(kStackSpacing);

  auto* text = new QVBoxLayout;
  text->setSpacing(kTextSpacing);
  text->addWidget(
      label(tr("No text selected"), kTitlePixelSize, QFont::DemiBold, OverlayPalette::primaryLabel(palette()), this));
  QLabel* message = label(tr("Select text then try again."), kMessagePixelSize, QFont::Normal,
                          OverlayPalette::secondaryLabel(palette()), this);
  message->setWordWrap(true);
  text->addWidget(message);
  stack->addLayout(text);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kButtonSpacing);
  // Use Clipboard exists only with clipboard text; otherwise useClipboardButton() returns null.
  if (content_.hasClipboardText) {
    useClipboard_ = new OverlayButton(tr("Use Clipboard"), true, this);
    connect(useClipboard_, &QAbstractButton::clicked, this, [this] {
      // If the callback is unset, the click does nothing.
      if (content_.onUseClipboard) content_.onUseClipboard();
    });
    buttons->addWidget(useClipboard_, 1);
  }
  // Ok is prominent only when it stands alone.
  ok_ = new OverlayButton(tr("Ok"), !content_.hasClipboardText, this);
  connect(ok_, &QAbstractButton::clicked, this, [this] {
    if (content_.onTryAgain) content_.onTryAgain();
  });
  buttons->addWidget(ok_, 1);
  stack->addLayout(buttons);

  // Motion over the panel or any part of it counts, wherever the pointer is.
  setMouseTracking(true);
  // Children are collected once, at the end of construction; widgets added later get neither
  // tracking nor the filter.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->setMouseTracking(true);
    // The filter forwards moves that Qt delivers to the child under the pointer rather than to the
    // panel.
    child->installEventFilter(this);
  }
}

QSize NoSelectionView::sizeHint() const {
  QLayout* stack = layout();
  // The message wraps, so the height is asked for the fixed width when the layout supports that;
  // otherwise the layout's own hint is used.
  const int height = stack->hasHeightForWidth() ? stack->heightForWidth(kWidth) : stack->sizeHint().height();
  return QSize(kWidth, height);
}

void NoSelectionView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath outline;
  // The outline is inset by half a pixel so the 1-pixel stroke lies on pixel centres and is not
  // half clipped at the edges.
  outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  painter.fillPath(outline, OverlayPalette::panelFill(palette(), translucent_));
  painter.setPen(QPen(OverlayPalette::panelStroke(), 1));
  painter.drawPath(outline);
}

void NoSelectionView::enterEvent(QEnterEvent* event) {
  // Not yet hovering: the pointer may only have been resting where the panel appeared.
  QWidget::enterEvent(event);
}

void NoSelectionView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // A leave with no motion before it reports nothing, so false never comes before true.
  if (!hovering_) return;
  hovering_ = false;
  if (content_.onHoverChange) content_.onHoverChange(false);
}

void NoSelectionView::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  pointerMovedInside();
}

bool NoSelectionView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) pointerMovedInside();
  // Never consumes the event, so the child still gets its move.
  return QWidget::eventFilter(watched, event);
}

void NoSelectionView::pointerMovedInside() {
  // Reports once per hover, however many moves follow.
  if (hovering_) return;
  hovering_ = true;
  if (content_.onHoverChange) content_.onHoverChange(true);
}

}  // namespace zq
