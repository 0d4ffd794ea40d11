#pragma once

#include <QWidget>

#include "app/settings/SortColumn.h"

class QLabel;

namespace zq {

class BundleIDManagementViewModel;

// A column title of the strategy table that sorts by its column: it shows a direction mark while
// its column orders the table, and a click anywhere on it toggles the model's sort.
class SortableHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 4;
  static constexpr int kMarkSize = 10;

  SortableHeader(const QString& title, SortColumn column, BundleIDManagementViewModel& viewModel,
                 QWidget* parent = nullptr);

  SortColumn column() const { return column_; }
  // "chevron.up", "chevron.down", or empty while another column sorts.
  QString markSymbol() const { return markSymbol_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void refresh();

  SortColumn column_;
  BundleIDManagementViewModel& viewModel_;
  QLabel* mark_ = nullptr;
  QString markSymbol_;
};

}  // namespace zq
