#include "app/review/DiffLinesView.h"

#include <QEvent>
#include <QLabel>
#include <cmath>

#include "app/review/DiffSegmentFlowLayout.h"
#include "app/review/TextShimmerModifier.h"
#include "app/ui/DynamicColor.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

QList<DiffLine> DiffLinesView::visibleLines(const QList<DiffLine>& lines, bool showRemoved) {
  if (showRemoved) return lines;
  QList<DiffLine> visible;
  for (const DiffLine& line : lines) {
    const bool kept =
        std::any_of(line.items.begin(), line.items.end(), [](const auto& item) { return !item.segment.isRemoved(); });
    if (kept) visible.push_back(line);
  }
  return visible;
}

QList<DiffSegmentItem> DiffLinesView::visibleItems(const DiffLine& line, bool showRemoved) {
  if (showRemoved) return line.items;
  QList<DiffSegmentItem> visible;
  for (const DiffSegmentItem& item : line.items) {
    if (!item.segment.isRemoved()) visible.push_back(item);
  }
  return visible;
}

DiffSegmentView::AddedLook DiffLinesView::addedLook(const DiffSegmentItem& item, const std::optional<QUuid>& activeId,
                                                    const std::optional<QUuid>& hoveringId, const QPalette& palette) {
  DiffSegmentView::AddedLook look;
  const bool active = activeId == item.id;
  const bool hovering = hoveringId == item.id;
  const bool blank = DiffSegmentView::isBlank(item.segment.text);
  QColor accent = palette.color(QPalette::Highlight);
  if (blank) {
    look.fill = Qt::transparent;
  } else {
    accent.setAlphaF(active ? kAddedActiveAlpha : hovering ? kAddedInteractiveAlpha : kAddedBaseAlpha);
    look.fill = accent;
  }
  if ((active || hovering) && !blank) {
    look.underline =
        active ? DiffSegmentView::AddedLook::Underline::primary : DiffSegmentView::AddedLook::Underline::secondary;
  }
  return look;
}

QColor DiffLinesView::removedFill(const QString& text, const QPalette& palette) {
  if (DiffSegmentView::isBlank(text)) return Qt::transparent;
  return SystemColors::secondary().withOpacity(kRemovedOpacity).resolve(palette);
}

DiffLinesView::DiffLinesView(platform::Scheduler& scheduler, QWidget* parent) : QWidget(parent) {
  setFont(SystemFont::ofSize(kFontPixelSize));
  rows_ = new QWidget(this);
  shimmer_ = new TextShimmerModifier(
      scheduler, rows_, [this] { return textArea(); }, this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void DiffLinesView::setLines(const QList<DiffLine>& lines) {
  lines_ = lines;
  if (hoveringSegmentId_ && !segments_.contains(*hoveringSegmentId_)) hoveringSegmentId_.reset();
  rebuild();
}

void DiffLinesView::setShowRemoved(bool showRemoved) {
  if (showRemoved == showRemoved_) return;
  showRemoved_ = showRemoved;
  rebuild();
}

void DiffLinesView::setLoading(bool loading) { shimmer_->setActive(loading); }

void DiffLinesView::setActiveSegmentId(const std::optional<QUuid>& id) {
  if (id == activeSegmentId_) return;
  activeSegmentId_ = id;
  refreshLooks();
}

void DiffLinesView::segmentHoverChanged(bool hovering, const QUuid& id) {
  if (hovering) {
    hoveringSegmentId_ = id;
  } else if (hoveringSegmentId_ == id) {
    hoveringSegmentId_.reset();
  }
  refreshLooks();
}

DiffSegmentView* DiffLinesView::segmentView(const QUuid& id) const { return segments_.value(id).data(); }

QList<DiffSegmentView*> DiffLinesView::segmentViews() const {
  QList<DiffSegmentView*> views;
  for (const auto& view : segments_) {
    if (view) views.push_back(view.data());
  }
  return views;
}

QList<QList<DiffSegmentView*>> DiffLinesView::rowPieces() const {
  QList<QList<DiffSegmentView*>> rows;
  for (const auto& row : rowPieces_) {
    QList<DiffSegmentView*> pieces;
    for (const auto& piece : row) {
      if (piece) pieces.push_back(piece.data());
    }
    rows.push_back(pieces);
  }
  return rows;
}

int DiffLinesView::rowCount() const { return static_cast<int>(rowWidgets_.size()); }

void DiffLinesView::rebuild() {
  qDeleteAll(rowWidgets_);
  rowWidgets_.clear();
  segments_.clear();
  rowPieces_.clear();
  for (const DiffLine& line : visibleLines(lines_, showRemoved_)) {
    rowPieces_.push_back({});
    auto* row = new QWidget(rows_);
    auto* flow = new DiffSegmentFlowLayout(kRowSpacing, kColumnSpacing, row);
    // The row is sized by placeRows(); a layout constraint would only measure it at every width.
    flow->setSizeConstraint(QLayout::SetNoConstraint);
    const QList<DiffSegmentItem> items = visibleItems(line, showRemoved_);
    if (items.isEmpty()) {
      // An invisible space keeps an empty line one text line high.
      auto* blank = new DiffSegmentView(DiffSegmentItem{QUuid(), DiffSegment::unchanged(QStringLiteral(" ")), {}, {}},
                                        font(), row);
      blank->setVisible(true);
      QPalette clear = blank->palette();
      clear.setColor(QPalette::WindowText, Qt::transparent);
      blank->setPalette(clear);
      flow->addWidget(blank);
    }
    for (const DiffSegmentItem& item : items) {
      auto* piece = new DiffSegmentView(item, font(), row);
      // Shown with its row (below), and counted by the flow before that.
      piece->setVisible(true);
      flow->addWidget(piece);
      rowPieces_.back().push_back(piece);
      if (item.segment.isAdded()) {
        segments_.insert(item.id, piece);
        const QUuid id = item.id;
        connect(piece, &DiffSegmentView::hoverChanged, this,
                [this, id](bool hovering) { segmentHoverChanged(hovering, id); });
        connect(piece, &DiffSegmentView::clicked, this, [this, piece] { Q_EMIT segmentTapped(piece->item()); });
      }
    }
    rowWidgets_.push_back(row);
  }
  refreshLooks();
  updateGeometry();
  // The pieces are placed while their rows are still hidden: moving a shown piece makes Qt look
  // at every sibling it has, so placing a long line's shown pieces one by one costs the square of
  // their number. A child made under a shown parent stays hidden until shown explicitly.
  relayout();
  for (QWidget* row : rowWidgets_) row->show();
}

void DiffLinesView::refreshLooks() {
  for (DiffSegmentView* piece : rows_->findChildren<DiffSegmentView*>()) {
    const DiffSegmentItem& item = piece->item();
    if (item.segment.isAdded()) piece->setAddedLook(addedLook(item, activeSegmentId_, hoveringSegmentId_, palette()));
    if (item.segment.isRemoved()) piece->setRemovedFill(removedFill(item.segment.text, palette()));
  }
}

QRegion DiffLinesView::textArea() const {
  QRegion region;
  for (DiffSegmentView* piece : rows_->findChildren<DiffSegmentView*>()) {
    if (piece->isVisible()) region += QRect(piece->mapTo(this, QPoint(0, 0)), piece->size());
  }
  return region;
}

int DiffLinesView::rowsHeightForWidth(int width) const {
  int height = kTopPadding;
  for (qsizetype k = 0; k < rowWidgets_.size(); ++k) {
    if (k > 0) height += kRowSpacing;
    height += rowWidgets_[k]->layout()->heightForWidth(width);
  }
  return height;
}

int DiffLinesView::heightForWidth(int width) const { return rowsHeightForWidth(width); }

QSize DiffLinesView::sizeHint() const {
  int width = 0;
  int height = kTopPadding;
  for (qsizetype k = 0; k < rowWidgets_.size(); ++k) {
    const QSize row = rowWidgets_[k]->layout()->sizeHint();
    width = std::max(width, row.width());
    height += (k > 0 ? kRowSpacing : 0) + row.height();
  }
  return {width, height};
}

void DiffLinesView::placeRows() {
  // Moving a shown piece makes it a dirty widget of its own for the next paint, and Qt looks at
  // every sibling of each one in turn: the square of a long line's pieces. Hidden while they move,
  // the rows are painted once, whole, when they show again.
  const bool shown = rows_->isVisible();
  if (shown) rows_->hide();
  const int width = rows_->width();
  int y = kTopPadding;
  for (QWidget* row : rowWidgets_) {
    const int height = row->layout()->heightForWidth(width);
    row->setGeometry(0, y, width, height);
    // Place the pieces now rather than on the next turn, so a rebuild never shows them at the
    // geometry of the pieces it replaced.
    row->layout()->setGeometry(row->rect());
    y += height + kRowSpacing;
  }
  if (shown) rows_->show();
}

void DiffLinesView::resizeEvent(QResizeEvent*) { relayout(); }

void DiffLinesView::relayout() {
  rows_->setGeometry(0, 0, width(), std::max(height(), heightForWidth(width())));
  placeRows();
  shimmer_->setGeometry(rect());
  shimmer_->raise();
  reportHeight();
}

void DiffLinesView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) refreshLooks();
}

void DiffLinesView::reportHeight() {
  const qreal height = heightForWidth(std::max(1, width()));
  if (height == reportedHeight_) return;
  reportedHeight_ = height;
  Q_EMIT contentHeightChanged(height);
}

}  // namespace zq
