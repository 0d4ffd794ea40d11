#include "app/activity/ActivityContentList.h"

#include <QHBoxLayout>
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
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
  column->setSpacing(0);
  // In place while still empty: setWidget asks the content for its height at the width the
  // viewport has before any layout, and with rows in it that wraps every line at a width nobody
  // sees. The rows below are laid out once, at the real width.
  setWidget(content);
  // setWidget makes the content paint the palette's background; the page's backdrop shows instead.
  content->setAutoFillBackground(false);
  for (const ActivityModel::DayGroup& group : ActivityModel::groupByDay(history, services_.timeZone)) {
    auto* heading = new ActivityLabel(QLocale().toString(group.day, kDateFormat), kHeadingPixelSize, QFont::DemiBold,
                                      ActivityColors::ink(ActivityColors::kSecondaryText), content);
    auto* headingRow = new QHBoxLayout();
    headingRow->setContentsMargins(kHeadingHorizontalPadding, kHeadingTopPadding, kHeadingHorizontalPadding,
                                   kHeadingBottomPadding);
    headingRow->addWidget(heading);
    headings_ << heading;
    column->addLayout(headingRow);
    for (qsizetype i = 0; i < group.entries.size(); ++i) {
      auto* row = new PolishActivityRow(group.entries[i], services_, content);
      rows_ << row;
      column->addWidget(row);
      if (i + 1 < group.entries.size()) {
        column->addWidget(new ActivityRowSeparator(content));
        ++separators_;
      }
    }
  }
  column->addStretch(1);
  if (services_.preferences) {
    connect(services_.preferences, &platform::Preferences::changed, this, [this](const QString& key) {
      if (key == PolishActivityRow::kShowRemovedKey) followShowRemoved();
    });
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
