/*
 * Builds the candidates table once from the list: one row per suggestion in list order, read-only
 * cells and an Apply button per row. A click on a row's cell or on its button leads into
 * selectSuggestion. That method records the picked id, restyles the text cells, logs the row index
 * and text length, and calls the callback. The styling depends on both the picked id and the
 * current palette, so it is redone at construction, on each pick and on each palette change. Row
 * heights follow the stretching text column through a queued resize.
 */
#include "app/rewrite/SuggestionsView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/foundation/LogLine.h"
#include "platform/foundation/TextMetrics.h"

namespace zq {
namespace {

// Enabled and nothing else, so the cell can be neither selected nor edited.
QTableWidgetItem* readOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled);
  return item;
}

}  // namespace

SuggestionsView::SuggestionsView(QList<Suggestion> suggestions, OnSelect onSelect, QWidget* parent)
    : QWidget(parent), suggestions_(std::move(suggestions)), onSelect_(std::move(onSelect)) {
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  // The row count is fixed here from the list; rows are never added or removed afterwards.
  table_ = new QTableWidget(static_cast<int>(suggestions_.size()), kColumnCount, this);
  table_->setHorizontalHeaderLabels({tr("Suggestion"), tr("Clarity"), tr("Naturalness"), tr("Simplicity"),
                                     tr("Conciseness"), tr("Total"), QString()});
  table_->setSortingEnabled(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setWordWrap(true);
  table_->verticalHeader()->hide();
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kSuggestionColumn, QHeaderView::Stretch);

  // Rows are filled before the first restyle, which reads each row's text item.
  for (int row = 0; row < suggestions_.size(); ++row) fillRow(row, suggestions_[row]);
  restyleSuggestionCells();
  // Wrapped texts need their row height again whenever the stretching text column changes width.
  // The header lays out its stretching section before the cells know their new width, hence the
  // queued call.
  connect(
      header, &QHeaderView::sectionResized, table_,
      [this](int column) {
        if (column == kSuggestionColumn) table_->resizeRowsToContents();
      },
      Qt::QueuedConnection);
  // This is one initial fit; later width changes go through the queued handler.
  table_->resizeRowsToContents();

  connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
    // Any column of the row picks it, the number columns included.
    if (row >= 0 && row < suggestions_.size()) selectSuggestion(suggestions_[row]);
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
}

void SuggestionsView::fillRow(int row, const Suggestion& suggestion) {
  // The candidate's text is shown as it is, never looked up as a translation.
  table_->setItem(row, kSuggestionColumn, readOnlyItem(suggestion.text));
  const qint64 numbers[] = {suggestion.rankings.clarity, suggestion.rankings.naturalness,
                            suggestion.rankings.simplicity, suggestion.rankings.conciseness, suggestion.total};
  // The five numbers fill the columns after the text: clarity at kClarityColumn through total at
  // kClarityColumn + 4, which is kTotalColumn.
  for (int i = 0; i < 5; ++i) table_->setItem(row, kClarityColumn + i, readOnlyItem(QString::number(numbers[i])));

  auto* apply = new QPushButton(tr("Apply"));
  apply->setObjectName(QStringLiteral("suggestionApplyButton"));
  apply->setFocusPolicy(Qt::NoFocus);
  // The prominent style: the accent colour as the button's fill.
  QPalette prominent = apply->palette();
  prominent.setColor(QPalette::Button, prominent.color(QPalette::Highlight));
  prominent.setColor(QPalette::ButtonText, prominent.color(QPalette::HighlightedText));
  apply->setPalette(prominent);
  // The lambda captures a copy, so it does not rely on the reference passed to fillRow outliving
  // this call.
  const Suggestion picked = suggestion;
  connect(apply, &QPushButton::clicked, this, [this, picked]() { selectSuggestion(picked); });
  table_->setCellWidget(row, kApplyColumn, apply);
}

QPushButton* SuggestionsView::applyButton(int row) const {
  // Null when the row holds no button, for example a row outside the table.
  return qobject_cast<QPushButton*>(table_->cellWidget(row, kApplyColumn));
}

void SuggestionsView::selectSuggestion(const Suggestion& suggestion) {
  selectedSuggestionId_ = suggestion.id;
  restyleSuggestionCells();

  // The lookup uses full equality, so a suggestion that is not in the list logs index -1. The pick
  // and the callback still happen.
  const auto it = std::find(suggestions_.cbegin(), suggestions_.cend(), suggestion);
  const qsizetype index = it == suggestions_.cend() ? -1 : it - suggestions_.cbegin();
  // The person's text stays out of the log: its length only.
  printLine(QStringLiteral("[ZQ-Mac] \U0001F5B1\uFE0F Row selected index=") + QString::number(index) +
            QStringLiteral(" text=<") + QString::number(graphemeCount(suggestion.text)) + QStringLiteral(" chars>"));

  // An empty callback is skipped. The callback runs on every pick, even a repeated click on the
  // same row.
  if (onSelect_) onSelect_(suggestion);
}

void SuggestionsView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // table_ is null until the constructor creates it, so a palette change before then is ignored.
  if (event->type() == QEvent::PaletteChange && table_ != nullptr) restyleSuggestionCells();
}

void SuggestionsView::restyleSuggestionCells() {
  for (int row = 0; row < suggestions_.size(); ++row) {
    QTableWidgetItem* item = table_->item(row, kSuggestionColumn);
    // With no pick yet, the empty optional matches no row, and every cell gets normal weight and
    // the text colour.
    const bool picked = selectedSuggestionId_ == suggestions_[row].id;
    QFont font = table_->font();
    font.setWeight(picked ? QFont::DemiBold : QFont::Normal);
    item->setFont(font);
    item->setForeground(palette().color(picked ? QPalette::Highlight : QPalette::Text));
  }
}

}  // namespace zq
