#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/rewrite/Suggestion.h"

class QPushButton;
class QTableWidget;

namespace zq {

// A table of rewrite candidates side by side, one row each in list order, with their four
// rankings, their total and an "Apply" button. A click on any cell of a row, or its button, picks
// that row: its text turns semibold in the accent colour and the callback is told, on every click.
// The table has no row selection of its own and never reorders; closing its window is the
// caller's business.
class SuggestionsView final : public QWidget {
  Q_OBJECT

 public:
  using OnSelect = std::function<void(const Suggestion&)>;

  enum Column {
    kSuggestionColumn,
    kClarityColumn,
    kNaturalnessColumn,
    kSimplicityColumn,
    kConcisenessColumn,
    kTotalColumn,
    kApplyColumn,
    kColumnCount
  };
  static constexpr int kMinimumWidth = 600;
  static constexpr int kMinimumHeight = 240;

  SuggestionsView(QList<Suggestion> suggestions, OnSelect onSelect, QWidget* parent = nullptr);

  const QList<Suggestion>& suggestions() const { return suggestions_; }
  std::optional<QUuid> selectedSuggestionId() const { return selectedSuggestionId_; }

  // The pick of one row: marks it, logs it (the text's length only) and tells the callback.
  void selectSuggestion(const Suggestion& suggestion);

  QTableWidget* table() const { return table_; }
  QPushButton* applyButton(int row) const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void fillRow(int row, const Suggestion& suggestion);
  // Styles every "Suggestion" cell from the current pick and palette.
  void restyleSuggestionCells();

  QList<Suggestion> suggestions_;
  OnSelect onSelect_;
  std::optional<QUuid> selectedSuggestionId_;
  QTableWidget* table_ = nullptr;
};

}  // namespace zq
