/*
 * Paints the offline notice as a rounded, bordered panel holding a symbol and a word-wrapped
 * message, and reports a height that depends on the width, so a layout can make it taller for long
 * messages. The constructor sets a height-for-width size policy and sizes the widget to kWidth.
 * heightForWidth, labelRect and paintEvent all measure the message through labelHeight, using the
 * same font and wrap flags, so the measured text and the drawn text agree. Colours and the symbol
 * pixmap are resolved again on each paint.
 */
#include "app/shell/OfflineErrorMenuItemView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/SymbolImage.h"
#include "app/ui/SystemFont.h"
#include "app/ui/ThemeColors.h"

namespace zq {

namespace {

// 15 + 16 + 6 = 37: the label starts just after the left margin, the icon and the gap.
constexpr int kLabelLeading =
    OfflineErrorMenuItemView::kMargin + OfflineErrorMenuItemView::kIconSize + OfflineErrorMenuItemView::kIconLabelGap;
// The same flags serve for measuring and for drawing; changing them in one place only would clip
// the text or leave slack below it.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

OfflineErrorMenuItemView::OfflineErrorMenuItemView(const QString& message, QWidget* parent)
    : QWidget(parent), message_(message) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // At the default width the label is 205 − 37 − 15 = 153 px wide, and that width decides the
  // starting height.
  resize(kWidth, heightForWidth(kWidth));
  setAccessibleName(message_);
  setAccessibleDescription(QStringLiteral("Offline"));
}

QFont OfflineErrorMenuItemView::labelFont() const { return SystemFont::ofSize(kFontSize, QFont::Medium); }

int OfflineErrorMenuItemView::labelHeight(int width) const {
  // The label gets what is left after the leading and the right margin. It is held at 1 or more so
  // the measuring rectangle never has a zero or negative width.
  const int labelWidth = std::max(1, width - kLabelLeading - kMargin);
  // The 10000 px height works as an unbounded box, so the result is the full height of the wrapped
  // text.
  return QFontMetrics(labelFont()).boundingRect(QRect(0, 0, labelWidth, 10000), kTextFlags, message_).height();
}

int OfflineErrorMenuItemView::heightForWidth(int width) const {
  // The label gets a margin above and below. For example, a single line about 16 px tall gives 15
  // + 16 + 15 = 46, which is raised to the 62 px floor.
  return std::max(kMinimumHeight, kMargin + labelHeight(width) + kMargin);
}

QSize OfflineErrorMenuItemView::sizeHint() const {
  // As wide as the notice wants to be; as tall as the message needs at the width it has.
  const int width = std::max(kWidth, this->width());
  return {kWidth, heightForWidth(width)};
}

QRect OfflineErrorMenuItemView::backgroundRect() const {
  // At 205 × 62 this gives a 195 × 52 panel starting at (5, 5).
  return rect().adjusted(kBackgroundInset, kBackgroundInset, -kBackgroundInset, -kBackgroundInset);
}

QRect OfflineErrorMenuItemView::iconRect() const { return {kMargin, kMargin, kIconSize, kIconSize}; }

QRect OfflineErrorMenuItemView::labelRect() const {
  const int width = std::max(0, this->width() - kLabelLeading - kMargin);
  // The height is measured at the full widget width, the same input heightForWidth uses, so the
  // label fits exactly in the height the layout granted.
  return {kLabelLeading, kMargin, width, labelHeight(this->width())};
}

void OfflineErrorMenuItemView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();

  // The border is drawn inside the background's edge, as a layer border is.
  const QRectF background = QRectF(backgroundRect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(background, kCornerRadius, kCornerRadius);
  // Filling before stroking keeps the half-pixel border on top of the fill.
  painter.fillPath(shape, ThemeColors::highlightFill().resolve(colours));
  painter.setPen(QPen(ThemeColors::inkBorder().resolve(colours), kBorderWidth));
  painter.drawPath(shape);

  const QColor ink = ThemeColors::inkPrimary().resolve(colours);
  const QPixmap icon = symbolImage(QString::fromLatin1(kSymbolName), kIconSize, ink, devicePixelRatioF());
  // If the symbol cannot be rendered, only the icon is skipped; the message is still drawn.
  if (!icon.isNull()) painter.drawPixmap(iconRect(), icon);

  painter.setPen(ink);
  painter.setFont(labelFont());
  painter.drawText(labelRect(), kTextFlags, message_);
}

}  // namespace zq
