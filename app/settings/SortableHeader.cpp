/*
 * A clickable column header: a bold title, a small sort mark and a stretch. It rebuilds the mark
 * from the view model on every sortChanged. A left click released inside the header asks the view
 * model to toggle sorting on this header's column.
 */
#include "app/settings/SortableHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "app/settings/BundleIDManagementViewModel.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {

constexpr int kHeadlineSize = 13;

}  // namespace

SortableHeader::SortableHeader(const QString& title, SortColumn column, BundleIDManagementViewModel& viewModel,
                               QWidget* parent)
    : QWidget(parent), column_(column), viewModel_(viewModel) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  auto* label = new QLabel(title);
  label->setFont(SystemFont::ofSize(kHeadlineSize, QFont::DemiBold));
  row->addWidget(label);
  mark_ = new QLabel;
  mark_->setFixedSize(kMarkSize, kMarkSize);
  row->addWidget(mark_);
  row->addStretch(1);
  setCursor(Qt::PointingHandCursor);
  connect(&viewModel_, &BundleIDManagementViewModel::sortChanged, this, &SortableHeader::refresh);
  refresh();
}

void SortableHeader::refresh() {
  // Cleared first, so a header whose column is not the sort column shows no mark.
  markSymbol_.clear();
  if (viewModel_.sortColumn() == column_) {
    markSymbol_ =
        viewModel_.sortOrder() == SortOrder::ascending ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
  }
  // An empty pixmap clears the label; otherwise the symbol is drawn at the widget's pixel ratio in
  // the palette's secondary colour.
  mark_->setPixmap(
      markSymbol_.isEmpty()
          ? QPixmap()
          : symbolImage(markSymbol_, kMarkSize, SystemColors::secondary().resolve(palette()), devicePixelRatioF()));
}

void SortableHeader::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release inside the header counts, so pressing and then dragging out does not toggle.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    viewModel_.toggleSort(column_);
  }
  // The base handler still runs, whether or not the sort was toggled.
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zq
