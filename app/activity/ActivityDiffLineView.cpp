/*
 * Paints one diff line as a flow of segment pieces. rebuildPieces turns the line's visible
 * segments into pieces and records, once per font, the line height and each piece's unwrapped
 * width. measures wraps each piece in a closure that FlowLayout calls with a proposed width.
 * FlowLayout uses these for size hints, for height-for-width, which keeps a four-slot cache, and
 * for the frames painted. A show-removed or font change rebuilds the pieces; a palette change only
 * repaints, because colours are resolved at paint time.
 */
#include "app/activity/ActivityDiffLineView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>

#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityModel.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {
constexpr int kWrapFlags = Qt::TextWordWrap;
constexpr qreal kUnboundedHeight = 1e6;
// Shaping a piece is the costly part of building a page, and the same pieces (words, spaces,
// repeated phrases) come back across rows: widths are kept per font and text, main thread only.
constexpr qsizetype kWidthCacheLimit = 20000;

// The cache is keyed by text alone. It is emptied whenever the metrics' height or average
// character width differ from the ones it was filled with.
qreal pieceWidth(const QFontMetricsF& metrics, const QString& text) {
  static QHash<QString, qreal> widths;
  static QFontMetricsF cachedFor(QFont{});
  // cachedFor starts from the default font only because QFontMetricsF needs a font; the flag makes
  // the first call adopt the caller's metrics.
  static bool initialised = false;
  if (!initialised || cachedFor.height() != metrics.height() ||
      cachedFor.averageCharWidth() != metrics.averageCharWidth()) {
    widths.clear();
    cachedFor = metrics;
    initialised = true;
  }
  if (const auto found = widths.constFind(text); found != widths.cend()) return *found;
  // At the limit the whole cache is dropped, not single entries, so it never grows past
  // kWidthCacheLimit.
  if (widths.size() >= kWidthCacheLimit) widths.clear();
  const qreal width = metrics.horizontalAdvance(text);
  widths.insert(text, width);
  return width;
}

}  // namespace

ActivityDiffLineView::ActivityDiffLineView(const DiffLine& line, bool showRemoved, QWidget* parent)
    : QWidget(parent), line_(line), showRemoved_(showRemoved) {
  setFont(SystemFont::ofSize(kFontPixelSize));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  rebuildPieces();
}

void ActivityDiffLineView::setShowRemoved(bool showRemoved) {
  // Unchanged: nothing is reshaped and no relayout is asked for.
  if (showRemoved == showRemoved_) return;
  showRemoved_ = showRemoved;
  rebuildPieces();
}

bool ActivityDiffLineView::isBlank(const QString& text) { return text.trimmed().isEmpty(); }

QColor ActivityDiffLineView::highlightColor(const DiffSegment& segment, const QPalette& palette) {
  // Blank text gets no fill even when added or removed, so a lone changed space shows no
  // highlight.
  if (isBlank(segment.text) || segment.isUnchanged()) return Qt::transparent;
  if (segment.isAdded()) {
    QColor blue = kAddedBlue;
    // The same blue is used in both looks, with a stronger alpha in the dark one.
    blue.setAlphaF(float(DynamicColor::isDark(palette) ? kAddedDarkOpacity : kAddedLightOpacity));
    return blue;
  }
  // Removed text: the ink at kRemovedInkOpacity, taken to kRemovedFillOpacity by withOpacity and
  // resolved for the current look.
  return ActivityColors::ink(kRemovedInkOpacity).withOpacity(kRemovedFillOpacity).resolve(palette);
}

QColor ActivityDiffLineView::textColor(const DiffSegment& segment, const QPalette& palette) {
  return ActivityColors::ink(segment.isRemoved() ? kRemovedInkOpacity : ActivityColors::kPrimaryText).resolve(palette);
}

void ActivityDiffLineView::rebuildPieces() {
  pieces_.clear();
  for (const DiffSegmentItem& item : ActivityModel::visibleItems(line_, showRemoved_)) {
    pieces_.push_back({item.segment, false});
  }
  // With every segment hidden or none at all, an invisible space still gives FlowLayout one line
  // to place.
  if (pieces_.empty()) pieces_.push_back({DiffSegment::unchanged(QStringLiteral(" ")), true});
  const QFontMetricsF metrics(font());
  // Rounded up, so every piece shares one whole-pixel line height.
  lineHeight_ = std::ceil(metrics.height());
  naturalWidths_.clear();
  for (const Piece& piece : pieces_) naturalWidths_.push_back(pieceWidth(metrics, piece.segment.text));
  // The widths changed, so every cached height is stale; updateGeometry makes the layouts ask
  // again.
  cachedHeights_.fill({});
  updateGeometry();
  update();
}

std::vector<FlowLayout::Measure> ActivityDiffLineView::measures() const {
  std::vector<FlowLayout::Measure> result;
  result.reserve(pieces_.size());
  const QFont measureFont = font();
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const qreal natural = naturalWidths_[i];
    const qreal height = lineHeight_;
    const QString* text = &pieces_[i].segment.text;
    // The closure keeps a pointer into pieces_, so these measures are only valid until the next
    // rebuildPieces.
    result.push_back([natural, height, text, measureFont](qreal proposed) {
      // Example: a 80-wide piece offered 120 keeps (80, line height); offered 50, it wraps below.
      if (natural <= proposed) return QSizeF(natural, height);
      // Too long for the row: wraps within the offered width and takes its full height.
      const QRectF wrapped =
          QFontMetricsF(measureFont).boundingRect(QRectF(0, 0, proposed, kUnboundedHeight), kWrapFlags, *text);
      // Never wider than offered, and never shorter than one line even if the bounding box is.
      return QSizeF(std::min(wrapped.width(), proposed), std::max(height, std::ceil(wrapped.height())));
    });
  }
  return result;
}

std::vector<QRectF> ActivityDiffLineView::pieceFrames(qreal width) const {
  // The unbounded height lets the flow place every piece without clipping; the returned frames
  // follow the order of pieces_.
  return flow_.placeSubviews(QRectF(0, 0, width, kUnboundedHeight), measures());
}

int ActivityDiffLineView::heightForWidth(int width) const {
  // Layouts ask again and again for the same few widths.
  for (const CachedHeight& cached : cachedHeights_) {
    if (cached.width == width) return cached.height;
  }
  // A width of 0 or less is measured as 1, but is cached under the width asked for.
  const int height = int(std::ceil(flow_.sizeThatFits(qreal(std::max(width, 1)), measures()).height()));
  // Round-robin slots: after widths 300, 310, 320 and 330, a fifth width overwrites the slot
  // holding 300.
  cachedHeights_[nextCachedHeight_] = {width, height};
  nextCachedHeight_ = (nextCachedHeight_ + 1) % kCachedWidths;
  return height;
}

QSize ActivityDiffLineView::minimumSizeHint() const {
  // Until a layout has given this line its width, one line: wrapping every piece at the width a
  // new widget starts with is the costliest part of building a page, for a height nobody sees.
  if (!testAttribute(Qt::WA_Resized)) return {0, int(lineHeight_)};
  // Once resized, the real height at the current width.
  return {0, heightForWidth(width())};
}

void ActivityDiffLineView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The height the new width needs: the layouts ask again.
  if (event->oldSize().width() != width() && heightForWidth(width()) != height()) updateGeometry();
}

QSize ActivityDiffLineView::sizeHint() const {
  // No proposed width: the size FlowLayout reports for the pieces with no width limit.
  const QSizeF natural = flow_.sizeThatFits(std::nullopt, measures());
  return {int(std::ceil(natural.width())), int(std::ceil(natural.height()))};
}

void ActivityDiffLineView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The frames are recomputed at the current width on each paint, one per piece and in the same
  // order.
  const std::vector<QRectF> frames = pieceFrames(width());
  QFont plain = font();
  QFont struck = font();
  struck.setStrikeOut(true);
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    // The placeholder space takes room but is never drawn.
    if (piece.invisible) continue;
    const QRectF& frame = frames[i];
    const QColor fill = highlightColor(piece.segment, palette());
    // A transparent fill (unchanged or blank text) draws no rounded rectangle.
    if (fill.alpha() > 0) {
      QPainterPath shape;
      shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
      painter.fillPath(shape, fill);
    }
    painter.setFont(piece.segment.isRemoved() ? struck : plain);
    painter.setPen(textColor(piece.segment, palette()));
    painter.drawText(frame, kWrapFlags | Qt::AlignLeft | Qt::AlignTop, piece.segment.text);
  }
}

void ActivityDiffLineView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A font change invalidates the shaped widths and line height; a palette change needs only a
  // repaint.
  if (event->type() == QEvent::FontChange) rebuildPieces();
  if (event->type() == QEvent::PaletteChange) update();
}

}  // namespace zq
