/*
 * Draws one diff piece and reports its size. The natural width, the line height and the rows at
 * the last width asked for are computed on demand and dropped when the font changes. sizeHint
 * gives the one-row natural size. heightForWidth and paintEvent both go through linesAt, so the
 * height the flow layout reserves matches the rows that are painted. Only added pieces take hover
 * and clicks, emitting hoverChanged and clicked.
 */
#include "app/review/DiffSegmentView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

#include "app/ui/SystemColors.h"

namespace zq {

const QString DiffSegmentView::kAddedHelpText = QStringLiteral("Click to see original text");
const QString DiffSegmentView::kRemovedDescription = QStringLiteral("Removed");

DiffSegmentView::DiffSegmentView(const DiffSegmentItem& item, const QFont& font, QWidget* parent)
    : QWidget(parent), item_(item) {
  // Pieces made for a list take the list's font by inheritance, which costs nothing per piece.
  if (!parent || parent->font() != font) setFont(font);
  // Only added pieces repaint as the mouse enters and leaves.
  setAttribute(Qt::WA_Hover, item_.segment.isAdded());
  if (item_.segment.isAdded()) setToolTip(kAddedHelpText);
  // The text is painted, so screen readers (and anything reading the window through
  // accessibility) learn it only from the name; a removed piece says so.
  setAccessibleName(item_.segment.text);
  if (item_.segment.isRemoved()) setAccessibleDescription(kRemovedDescription);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

bool DiffSegmentView::isBlank(const QString& text) {
  for (const QChar c : text) {
    const ushort u = c.unicode();
    const bool space = (u >= 0x09 && u <= 0x0D) || u == 0x85 || c.category() == QChar::Separator_Space ||
                       c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
    if (!space) return false;
  }
  return true;
}

void DiffSegmentView::setAddedLook(const AddedLook& look) {
  // Only fill and underline are compared, and an equal look skips the repaint.
  if (look.fill == look_.fill && look.underline == look_.underline) return;
  look_ = look;
  update();
}

void DiffSegmentView::setRemovedFill(const QColor& fill) {
  removedFill_ = fill;
  update();
}

qreal DiffSegmentView::lineHeight() const {
  // One row is the font height plus kLineSpacing; a font height of 16 gives 18.
  if (!lineHeight_) lineHeight_ = QFontMetricsF(font()).height() + kLineSpacing;
  return *lineHeight_;
}

qreal DiffSegmentView::naturalWidth() const {
  if (!naturalWidth_) naturalWidth_ = QFontMetricsF(font()).horizontalAdvance(item_.segment.text);
  return *naturalWidth_;
}

QList<DiffSegmentView::DrawnLine> DiffSegmentView::linesAt(qreal width) const {
  const QString& text = item_.segment.text;
  // Half a point of slack: a piece given its own rounded natural width stays on one row.
  if (naturalWidth() <= width + 0.5) return {{text, 0, naturalWidth()}};
  // The cache holds a single width, so alternating between two widths lays the text out again each
  // time.
  if (linesCache_ && linesCache_->first == width) return linesCache_->second;
  QTextLayout layout(text, font());
  QTextOption option;
  option.setWrapMode(kWrapMode);
  layout.setTextOption(option);
  QList<DrawnLine> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Widths below 1 are raised to 1, so each line gets a positive width to break at.
    line.setLineWidth(std::max<qreal>(width, 1));
    // A row's top is its index times the line height, so with an 18-pixel line the rows start at
    // 0, 18 and 36.
    lines.push_back(
        {text.mid(line.textStart(), line.textLength()), lines.size() * lineHeight(), line.naturalTextWidth()});
  }
  layout.endLayout();
  linesCache_ = std::pair{width, lines};
  return lines;
}

QList<DiffSegmentView::DrawnLine> DiffSegmentView::drawnLines() const { return linesAt(width()); }

QSize DiffSegmentView::sizeHint() const {
  // The natural width keeps trailing spaces: pieces sit side by side with no gap between them.
  return {static_cast<int>(std::ceil(naturalWidth())), static_cast<int>(std::ceil(lineHeight()))};
}

int DiffSegmentView::heightForWidth(int width) const {
  // At least one row, so a piece whose text produces no lines still takes one line height.
  const qsizetype lines = std::max<qsizetype>(1, linesAt(width).size());
  return static_cast<int>(std::ceil(lines * lineHeight()));
}

void DiffSegmentView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = rect();
  QColor ink = palette().color(QPalette::WindowText);
  QColor fill = Qt::transparent;
  if (item_.segment.isAdded()) {
    fill = look_.fill;
  } else if (item_.segment.isRemoved()) {
    fill = removedFill_;
    ink = SystemColors::secondary().resolve(palette());
    // Removed text uses the secondary colour with its alpha scaled by 0.85.
    ink.setAlphaF(ink.alphaF() * kRemovedTextOpacity);
  }
  // A fully transparent fill is skipped, so unchanged pieces paint only their text.
  if (fill.alpha() > 0) {
    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fill);
  }
  QFont textFont = font();
  textFont.setStrikeOut(item_.segment.isRemoved());
  painter.setFont(textFont);
  painter.setPen(ink);
  const QFontMetricsF metrics(textFont);
  for (const DrawnLine& line : drawnLines()) {
    // Each baseline is the row top plus half the line spacing plus the ascent, which splits the
    // extra spacing above and below the glyphs.
    painter.drawText(QPointF(0, line.top + kLineSpacing / 2 + metrics.ascent()), line.text);
  }
  if (item_.segment.isAdded() && look_.underline != AddedLook::Underline::none) {
    const QColor line = look_.underline == AddedLook::Underline::primary ? SystemColors::primary().resolve(palette())
                                                                         : SystemColors::secondary().resolve(palette());
    // The underline is one bar along the bottom edge across the full width, not one under each
    // row.
    painter.fillRect(QRectF(0, frame.height() - kUnderlineHeight, frame.width(), kUnderlineHeight), line);
  }
}

void DiffSegmentView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // All three cached measurements come from the font, so each is dropped and recomputed on next
    // use.
    naturalWidth_.reset();
    lineHeight_.reset();
    linesCache_.reset();
  }
}

void DiffSegmentView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (item_.segment.isAdded()) Q_EMIT hoverChanged(true);
}

void DiffSegmentView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (item_.segment.isAdded()) Q_EMIT hoverChanged(false);
}

void DiffSegmentView::mousePressEvent(QMouseEvent* event) {
  // Only a left press on an added piece is kept. Every other press goes to QWidget, which passes
  // it on to the parent.
  pressed_ = item_.segment.isAdded() && event->button() == Qt::LeftButton;
  if (!pressed_) QWidget::mousePressEvent(event);
}

void DiffSegmentView::mouseReleaseEvent(QMouseEvent* event) {
  // A click counts only when the release is inside the piece, so pressing and dragging off cancels
  // it. pressed_ is cleared on every release.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) Q_EMIT clicked();
}

}  // namespace zq
