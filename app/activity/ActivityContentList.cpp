#include "app/activity/ActivityContentList.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityLabel.h"
#include "app/activity/ActivityModel.h"
#include "app/activity/PolishActivityRow.h"
#include "platform/foundation/Preferences.h"

namespace zq {

const QString ActivityContentList::kDateFormat = QStringLiteral("dddd, d MMMM yyyy");

namespace {

constexpr int kHeadingPixelSize = 13;
constexpr int kHeadingHorizontalPadding = 20;
constexpr int kHeadingTopPadding = 20;
constexpr int kHeadingBottomPadding = 10;
constexpr int kSeparatorPadding = 20;

// The hairline between two rewrites of one day.
class ActivityRowSeparator : public QWidget {
 public:
  explicit ActivityRowSeparator(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(kSeparatorPadding, 0, width() - 2 * kSeparatorPadding, 1),
                     ActivityColors::hairline().resolve(palette()));
  }
};

}  // namespace

ActivityContentList::ActivityContentList(const QList<PolishActivityEntry>& history, ActivityServices& services,
                                         QWidget* parent)
    : QScrollArea(parent), services_(services) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setFixedWidth(kWidth);
  viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
  column_->setSpacing(0);
  // In place while still empty: setWidget asks the content for its height at the width the
  // viewport has before any layout, and with rows in it that wraps every line at a width nobody
  // sees. The rows below are laid out once, at the real width.
  setWidget(content);
  // setWidget makes the content paint the palette's background; the page's backdrop shows instead.
  content->setAutoFillBackground(false);
  setHistory(history);
  if (services_.preferences) {
    connect(services_.preferences, &platform::Preferences::changed, this, [this](const QString& key) {
      if (key == PolishActivityRow::kShowRemovedKey) followShowRemoved();
    });
  }
}

void ActivityContentList::setHistory(const QList<PolishActivityEntry>& history) {
  QHash<int64_t, PolishActivityRow*> previous;
  for (PolishActivityRow* row : rows_) previous.insert(row->entry().rewriteId, row);
  // Headings and hairlines hold no state: they are made again. Rows are only taken out.
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QLayout* headingRow = item->layout()) {
      while (QLayoutItem* inner = headingRow->takeAt(0)) {
        delete inner->widget();
        delete inner;
      }
    } else if (QWidget* widget = item->widget(); widget && !qobject_cast<PolishActivityRow*>(widget)) {
      delete widget;
    }
    delete item;
  }
  rows_.clear();
  headings_.clear();
  separators_ = 0;
  QWidget* content = widget();
  for (const ActivityModel::DayGroup& group : ActivityModel::groupByDay(history, services_.timeZone)) {
    auto* heading = new ActivityLabel(QLocale().toString(group.day, kDateFormat), kHeadingPixelSize, QFont::DemiBold,
                                      ActivityColors::ink(ActivityColors::kSecondaryText), content);
    auto* headingRow = new QHBoxLayout();
    headingRow->setContentsMargins(kHeadingHorizontalPadding, kHeadingTopPadding, kHeadingHorizontalPadding,
                                   kHeadingBottomPadding);
    headingRow->addWidget(heading);
    headings_ << heading;
    column_->addLayout(headingRow);
    for (qsizetype i = 0; i < group.entries.size(); ++i) {
      PolishActivityRow* row = previous.take(group.entries[i].rewriteId);
      if (row) {
        row->setEntry(group.entries[i]);
      } else {
        row = new PolishActivityRow(group.entries[i], services_, content);
      }
      rows_ << row;
      column_->addWidget(row);
      if (i + 1 < group.entries.size()) {
        column_->addWidget(new ActivityRowSeparator(content));
        ++separators_;
      }
    }
  }
  column_->addStretch(1);
  // Rewrites no longer listed. Later: the reload may come from inside one of them.
  for (PolishActivityRow* gone : std::as_const(previous)) {
    gone->hide();
    gone->deleteLater();
  }
}

QStringList ActivityContentList::dayHeadings() const {
  QStringList texts;
  for (const ActivityLabel* heading : headings_) texts << heading->text();
  return texts;
}

void ActivityContentList::followShowRemoved() {
  const bool show = PolishActivityRow::showRemovedPreference(*services_.preferences);
  for (PolishActivityRow* row : rows_) row->setShowRemoved(show);
}

}  // namespace zq
