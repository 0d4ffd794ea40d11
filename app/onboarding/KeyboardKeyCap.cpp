/*
 * Paints one key cap of the keyboard drawing. radii() turns the cap's corner style into four
 * radii, asymmetricRoundedRect() clamps them and traces the outline, and paintEvent() fills and
 * strokes that outline in the colours last passed to setColours(). It then draws the label inside
 * the padding, either as one aligned line or as a symbol line over a name line placed by hand.
 */
#include "app/onboarding/KeyboardKeyCap.h"

#include <QPainter>

namespace zq {

namespace {

// Vertical gap in pixels between the bottom of the symbol line and the top of the name line.
constexpr int kTwoLineSpacing = 15;

}  // namespace

KeyboardKeyCap::Radii KeyboardKeyCap::radii(CornerStyle style) {
  switch (style) {
    case CornerStyle::standard:
      return {10, 10, 10, 10};
    case CornerStyle::leading:
      return {10, 0, 10, 0};
    case CornerStyle::trailing:
      return {0, 10, 0, 10};
    case CornerStyle::fnKey:
      return {10, 10, 20, 10};
  }
  // Reached only for a value outside the four enumerators; all-zero radii draw square corners.
  return {};
}

QPainterPath KeyboardKeyCap::asymmetricRoundedRect(const QRectF& r, const Radii& requested) {
  // Each radius is held to half the shorter side, so the two arcs on one side never overlap. For
  // example, a 30 × 16 cap with fnKey's bottom-left radius of 20 gets a limit of 8, so bl becomes
  // 8.
  const qreal limit = std::min(r.width(), r.height()) / 2;
  const qreal tl = std::min(requested.topLeft, limit);
  const qreal tr = std::min(requested.topRight, limit);
  const qreal bl = std::min(requested.bottomLeft, limit);
  const qreal br = std::min(requested.bottomRight, limit);
  QPainterPath path;
  // The path runs clockwise from the end of the top-left arc, and each arc sweeps -90 degrees. A
  // zero radius gives an empty arc rectangle, so that corner comes out square.
  path.moveTo(r.left() + tl, r.top());
  path.lineTo(r.right() - tr, r.top());
  path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
  path.lineTo(r.right(), r.bottom() - br);
  path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(r.left() + bl, r.bottom());
  path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(r.left(), r.top() + tl);
  path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

KeyboardKeyCap::KeyboardKeyCap(int width, int height, CornerStyle style, Qt::Alignment alignment,
                               const QMargins& padding, Label label, QWidget* parent)
    : QWidget(parent), style_(style), alignment_(alignment), padding_(padding), label_(std::move(label)) {
  setFixedSize(width, height);
  // A two-line cap is announced by its name and a one-line cap by its symbol.
  setAccessibleName(label_.name.isEmpty() ? label_.symbol : label_.name);
}

void KeyboardKeyCap::setColours(const QColor& fill, const QColor& stroke, const QColor& label) {
  fill_ = fill;
  stroke_ = stroke;
  labelColour_ = label;
  // Schedules a repaint so the new colours show without the owner asking.
  update();
}

void KeyboardKeyCap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the 1-px stroke, which is centred on the path, inside the widget
  // and on whole pixels.
  const QPainterPath outline = asymmetricRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radii(style_));
  painter.fillPath(outline, fill_);
  painter.setPen(QPen(stroke_, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawPath(outline);
  painter.setPen(labelColour_);
  const QRect inside = rect().marginsRemoved(padding_);
  // Only the horizontal part is passed to drawText in the two-line case, because the vertical
  // placement is worked out below.
  const Qt::Alignment horizontal = alignment_ & Qt::AlignHorizontal_Mask;
  if (label_.name.isEmpty()) {
    painter.setFont(label_.symbolFont);
    painter.drawText(inside, int(alignment_), label_.symbol);
    return;
  }
  // Two lines: the symbol at the top of the inset, the name kTwoLineSpacing below it.
  const QFontMetrics symbolMetrics(label_.symbolFont);
  const QFontMetrics nameMetrics(label_.nameFont);
  const int blockHeight = symbolMetrics.height() + kTwoLineSpacing + nameMetrics.height();
  int top = inside.top();
  if (alignment_ & Qt::AlignBottom) top = inside.bottom() - blockHeight;
  // AlignVCenter is tested last, so it wins if both vertical bits are set. For example, with an
  // inset from y 10 to 59, the centre is 34; a symbol 20 high and a name 16 high give a block of
  // 51, so top becomes 34 - 25 = 9.
  if (alignment_ & Qt::AlignVCenter) top = inside.center().y() - blockHeight / 2;
  painter.setFont(label_.symbolFont);
  painter.drawText(QRect(inside.left(), top, inside.width(), symbolMetrics.height()), int(horizontal), label_.symbol);
  painter.setFont(label_.nameFont);
  painter.drawText(
      QRect(inside.left(), top + symbolMetrics.height() + kTwoLineSpacing, inside.width(), nameMetrics.height()),
      int(horizontal), label_.name);
}

}  // namespace zq
