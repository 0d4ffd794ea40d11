/*
 * Draws the hover bubble and reports its size. sizeHint measures the text with the widget's font,
 * either as one line or wrapped at maxWidth, and adds the paddings on both sides. paintEvent fills
 * and strokes the rounded shape and draws the text in the padded rectangle with the same flags, so
 * the drawn layout matches the measured one. Colours are resolved from the palette on each paint,
 * so palette changes only need a repaint.
 */
#include "app/tooltips/HoverTooltipBubble.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {
// Taller than any bubble, for measuring wrapped text.
constexpr int kMeasureHeight = 100000;
}  // namespace

HoverTooltipBubble::HoverTooltipBubble(const QString& text, std::optional<double> padding,
                                       std::optional<double> maxWidth, QWidget* parent)
    : QWidget(parent),
      text_(text),
      horizontalPadding_(padding.value_or(kDefaultHorizontalPadding)),
      verticalPadding_(padding.value_or(kDefaultVerticalPadding)),
      maxWidth_(maxWidth) {
  setFont(SystemFont::ofSize(kTextPixelSize, QFont::Medium));
  // No system background, so the corners outside the rounded path stay unpainted.
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(text);
}

int HoverTooltipBubble::textFlags() const {
  return Qt::AlignLeft | Qt::AlignTop | (maxWidth_ ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
}

QSize HoverTooltipBubble::sizeHint() const {
  const QFontMetricsF metrics(font());
  QSizeF text;
  if (maxWidth_) {
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, *maxWidth_, kMeasureHeight), textFlags(), text_);
    // The width is maxWidth, not the measured width, so a wrapped bubble is always that wide:
    // maxWidth 200 with default padding gives 216.
    text = QSizeF(*maxWidth_, bounds.height());
  } else {
    text = QSizeF(metrics.horizontalAdvance(text_), metrics.height());
  }
  // Rounding up keeps fractional text from being cut: 50.3 wide plus 16 padding gives 67.
  return {int(std::ceil(text.width() + 2 * horizontalPadding_)), int(std::ceil(text.height() + 2 * verticalPadding_))};
}

int HoverTooltipBubble::lineCount() const {
  if (!maxWidth_) return 1;
  const QFontMetricsF metrics(font());
  const QRectF bounds = metrics.boundingRect(QRectF(0, 0, *maxWidth_, kMeasureHeight), textFlags(), text_);
  // Measured height divided by line spacing, rounded: 45 over 15 gives 3 lines.
  return int(std::lround(bounds.height() / metrics.lineSpacing()));
}

QRectF HoverTooltipBubble::textRect() const {
  return QRectF(rect()).adjusted(horizontalPadding_, verticalPadding_, -horizontalPadding_, -verticalPadding_);
}

QPainterPath HoverTooltipBubble::shape() const {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  return path;
}

void HoverTooltipBubble::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  // Clipping to the same path keeps the antialiased fill and stroke inside the rounded outline.
  painter.setClipPath(shape());
  painter.fillPath(shape(), colours.color(QPalette::Base));
  QPainterPath outline;
  // The half-pixel inset puts the 1-pixel stroke on pixel centres, fully inside the clip.
  outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  QPen stroke(SystemColors::primary().withOpacity(kStrokeOpacity).resolve(colours), 1, Qt::SolidLine, Qt::FlatCap,
              Qt::MiterJoin);
  painter.strokePath(outline, stroke);
  painter.setPen(SystemColors::primary().withOpacity(kTextOpacity).resolve(colours));
  painter.setFont(font());
  painter.drawText(textRect(), textFlags(), text_);
}

void HoverTooltipBubble::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) update();
  QWidget::changeEvent(event);
}

}  // namespace zq
