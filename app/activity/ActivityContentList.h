#pragma once

#include <QList>
#include <QScrollArea>

#include "app/activity/ActivityServices.h"
#include "app/activity/PolishActivityEntry.h"

class QVBoxLayout;

namespace zq {

class PolishActivityRow;

// An application's stored rewrites by day, later days first: a heading per day and one row per
// rewrite, with a hairline between two rows of a day. Every row is built at once; the history is
// one page (the newest rewrites of all applications).
class ActivityContentList : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kWidth = 700;
  static constexpr int kVerticalPadding = 10;
  static const QString kDateFormat;  // "dddd, d MMMM yyyy"

  ActivityContentList(const QList<PolishActivityEntry>& history, ActivityServices& services, QWidget* parent = nullptr);

  // Lays out a reloaded history in place: a rewrite still listed keeps its row (and the row its
  // state), and the list keeps its scroll offset.
  void setHistory(const QList<PolishActivityEntry>& history);

  QList<PolishActivityRow*> rows() const { return rows_; }
  QStringList dayHeadings() const;
  int separatorCount() const { return separators_; }

 private:
  void followShowRemoved();

  ActivityServices& services_;
  QVBoxLayout* column_ = nullptr;
  QList<PolishActivityRow*> rows_;
  QList<class ActivityLabel*> headings_;
  int separators_ = 0;
};

}  // namespace zq
