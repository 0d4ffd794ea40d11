/*
 * Tests ActivityModel's pure functions: grouping stored rewrites by host, building sidebar items
 * from rows, catalogue tiles and installed applications, ordering and reselecting items, splitting
 * history into local days, and showing or hiding removed diff text. Helpers make rewrite rows
 * whose text comes from their id, and items that have at most one history entry.
 */
#include <gtest/gtest.h>

#include "app/activity/ActivityModel.h"
#include "app/diff/DiffEngine.h"
#include "tests/app/activity/ActivityFixture.h"

namespace zq {
namespace {

using activitytest::at;
using activitytest::testZone;

// The text follows the id, so "before 3" and "after 3" identify row 3 in any output.
LocalRewriteEntry row(int64_t id, std::optional<QString> host, const QDateTime& when) {
  LocalRewriteEntry entry;
  entry.id = id;
  entry.hostAppId = std::move(host);
  entry.appliedAt = when;
  entry.originalText = QStringLiteral("before %1").arg(id);
  entry.rewrittenText = QStringLiteral("after %1").arg(id);
  return entry;
}

// With `newest` the item gets one history entry at that time and a badge of 1; without it, an
// empty history and the default badge.
ActivityItem item(const QString& id, const QString& name, std::optional<QDateTime> modified,
                  std::optional<QDateTime> newest = std::nullopt) {
  ActivityItem i;
  i.id = QUuid::createUuid();
  i.bundleId = id;
  i.name = name;
  i.modifiedAt = modified;
  if (newest) {
    PolishActivityEntry e;
    e.timestamp = *newest;
    i.history = {e};
    i.badgeCount = 1;
  }
  return i;
}

QStringList ids(const QList<ActivityItem>& items) {
  QStringList out;
  for (const ActivityItem& i : items) out << i.bundleId;
  return out;
}

TEST(ActivityModel, RowsWithoutAHostFormOneUnknownGroupInInputOrder) {
  const QDateTime t = at(2026, 3, 2, 10, 0);
  // A missing host, an empty host and the literal "unknown" all belong to one group: rows 5, 3 and
  // 2.
  const std::vector<LocalRewriteEntry> rows = {row(5, std::nullopt, t), row(4, QStringLiteral("org.a"), t),
                                               row(3, QString(), t), row(2, QStringLiteral("unknown"), t),
                                               row(1, QStringLiteral("org.a"), t)};
  const auto groups = ActivityModel::groupEntriesByHost(rows);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].key, "unknown");
  EXPECT_EQ(groups[0].rows.size(), 3u);
  // Groups follow the host's first appearance and keep rows in input order, so the unknown group's
  // middle row is 3.
  EXPECT_EQ(groups[0].rows[1].id, 3);
  EXPECT_EQ(groups[1].key, "org.a");
  EXPECT_EQ(groups[1].rows.back().id, 1);

  // No tiles, no installed applications and no icon drawer: every item is built from the rows
  // alone.
  const QList<ActivityItem> items = ActivityModel::buildActivityItems(rows, {}, {}, {});
  ASSERT_EQ(items.size(), 2);
  const ActivityItem* unknown = ActivityModel::selectedItem(items, QStringLiteral("unknown"));
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->name, "Unknown App");
  EXPECT_TRUE(unknown->icon.isNull());
  EXPECT_FALSE(unknown->modifiedAt.has_value());
  // The badge counts the group's rows: three.
  EXPECT_EQ(unknown->badgeCount, 3);
  // Not installed: named by its identifier, without icon or date.
  const ActivityItem* gone = ActivityModel::selectedItem(items, QStringLiteral("org.a"));
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->name, "org.a");
  EXPECT_TRUE(gone->icon.isNull());
}

TEST(ActivityModel, CatalogueTileWithHistoryIsListedOnceWithItsTileLook) {
  const QDateTime t = at(2026, 3, 2, 10, 0);
  DiscoveryLaunchTile tile{QUuid::createUuid(), QStringLiteral("Editor"), QImage(32, 32, QImage::Format_ARGB32),
                           QStringLiteral("org.editor"), at(2025, 1, 1, 0, 0)};
  QHash<QString, InstalledApp> installed;
  // Installed and not in the catalogue, so its name and icon come from the desktop entry.
  installed.insert("org.other", {activitytest::ActivityFixture::entry("org.other", "Other", "red"), std::nullopt});
  const std::vector<LocalRewriteEntry> rows = {row(3, QStringLiteral("org.other"), t.addSecs(60)),
                                               row(2, QStringLiteral("org.editor"), t),
                                               row(1, QStringLiteral("org.editor"), t.addSecs(-60))};
  const auto items = ActivityModel::buildActivityItems(
      rows, {tile}, installed, [](const QString&, int size) { return QImage(size, size, QImage::Format_ARGB32); });
  // org.other comes first because its newest rewrite, at t+60, is later than org.editor's newest
  // at t.
  ASSERT_EQ(ids(items), (QStringList{"org.other", "org.editor"}));
  EXPECT_EQ(items[1].name, "Editor");
  EXPECT_EQ(items[1].icon.size(), QSize(32, 32));
  // Two rows give a badge of 2, and the history starts with row 2, the newer one.
  EXPECT_EQ(items[1].badgeCount, 2);
  EXPECT_EQ(items[1].history.first().rewriteId, 2);
  // An installed host the catalogue does not know: its entry's name and a small icon.
  EXPECT_EQ(items[0].name, "Other");
  // The installed entry's icon is drawn at 16, while the tile keeps its own 32x32 image.
  EXPECT_EQ(items[0].icon.size(), QSize(16, 16));
}

TEST(ActivityModel, ItemOrder) {
  const QDateTime d = at(2026, 1, 1, 0, 0);
  // With history by newest rewrite, then without by date, then by name ignoring case.
  QList<ActivityItem> items = {item("c", "c", d),
                               item("b", "B", std::nullopt),
                               item("h1", "h1", std::nullopt, d.addDays(1)),
                               item("a", "a", std::nullopt),
                               item("new", "z", d.addDays(3)),
                               item("h2", "h2", std::nullopt, d.addDays(2))};
  std::stable_sort(items.begin(), items.end(), ActivityModel::activityItemOrder);
  // h2 and h1 have history and sort by newest rewrite; "new" (d+3) and c (d) follow by date even
  // though "new" is newer than any rewrite; a and B have neither and sort by name, ignoring case.
  EXPECT_EQ(ids(items), (QStringList{"h2", "h1", "new", "c", "a", "b"}));
}

TEST(ActivityModel, SelectionAfterReload) {
  const QList<ActivityItem> items = {item("first", "F", std::nullopt), item("kept", "K", std::nullopt)};
  struct Case {
    const char* name;
    QList<ActivityItem> items;
    std::optional<QString> selected;
    std::optional<QString> expected;
  };
  // A selection that is still listed is kept; otherwise the first row is chosen, or nothing when
  // the list is empty.
  const std::vector<Case> cases = {
      {"still listed: kept", items, QStringLiteral("kept"), QStringLiteral("kept")},
      {"gone: the first row", items, QStringLiteral("deleted"), QStringLiteral("first")},
      {"nothing selected yet: the first row", items, std::nullopt, QStringLiteral("first")},
      {"empty list: nothing", {}, QStringLiteral("kept"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ActivityModel::selectionAfterReload(c.items, c.selected), c.expected) << c.name;
  }
}

TEST(ActivityModel, DayGroupsSplitAtMidnightInTheGivenZone) {
  auto entry = [](int64_t id, const QDateTime& when) {
    PolishActivityEntry e;
    e.rewriteId = id;
    e.timestamp = when.toUTC();  // stored times come back in UTC
    return e;
  };
  // Newest first, as the history is; 23:58 and 00:03 local are on different days even though
  // both are on 1 March in UTC.
  const QList<PolishActivityEntry> history = {entry(4, at(2026, 3, 2, 0, 3)), entry(3, at(2026, 3, 1, 23, 58)),
                                              entry(2, at(2026, 3, 1, 9, 0)), entry(1, at(2026, 2, 27, 12, 0))};
  const auto groups = ActivityModel::groupByDay(history, testZone());
  ASSERT_EQ(groups.size(), 3);
  // Each group's day is that day's local midnight, newest day first.
  EXPECT_EQ(groups[0].day, at(2026, 3, 2, 0, 0));
  EXPECT_EQ(groups[0].entries.size(), 1);
  EXPECT_EQ(groups[1].day, at(2026, 3, 1, 0, 0));
  ASSERT_EQ(groups[1].entries.size(), 2);
  // Within a day the entries keep their newest-first order, so 23:58 (id 3) comes before 09:00.
  EXPECT_EQ(groups[1].entries[0].rewriteId, 3);
  EXPECT_EQ(groups[2].entries[0].rewriteId, 1);
}

// Where clocks jump from 00:00 to 01:00 the day has no midnight: its group starts at its first
// valid instant, has a heading and sorts before the older days.
TEST(ActivityModel, ADayWithoutAMidnightStartsAtItsFirstValidInstant) {
  struct Case {
    const char* zone;
    QDate day;
  };
  const Case cases[] = {{"Asia/Beirut", QDate(2026, 3, 29)}, {"America/Santiago", QDate(2026, 9, 6)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const QTimeZone zone(c.zone);
    ASSERT_TRUE(zone.isValid());
    // Turns a local wall-clock hour on a date in the case's zone into UTC, as stored times are.
    const auto local = [&](const QDate& date, int hour) { return QDateTime(date, QTime(hour, 0), zone).toUTC(); };
    // If 00:30 exists unchanged, the zone data has no gap at this midnight and the case would test
    // nothing, so it fails here.
    ASSERT_FALSE(QDateTime(c.day, QTime(0, 30), zone).isValid() &&
                 QDateTime(c.day, QTime(0, 30), zone).time() == QTime(0, 30))
        << "the zone's rules have no gap at this midnight";
    PolishActivityEntry later;
    later.rewriteId = 2;
    later.timestamp = local(c.day, 10);
    PolishActivityEntry earlier;
    earlier.rewriteId = 1;
    earlier.timestamp = local(c.day.addDays(-1), 10);
    const auto groups = ActivityModel::groupByDay({later, earlier}, zone);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_TRUE(groups[0].day.isValid());
    EXPECT_EQ(groups[0].entries[0].rewriteId, 2) << "the day without a midnight comes first";
    // The group starts at 01:00 local, the first instant the day has.
    EXPECT_EQ(groups[0].day.toTimeZone(zone), QDateTime(c.day, QTime(1, 0), zone));
    // The heading made from that start still names the right date.
    EXPECT_EQ(groups[0].day.toTimeZone(zone).toString("d MMMM yyyy"), c.day.toString("d MMMM yyyy"));
  }
}

TEST(ActivityModel, CopiedTextIsTheStoredRewriteExactly) {
  struct Case {
    const char* name;
    QString original;
    QString rewritten;
  };
  const std::vector<Case> cases = {
      {"a deleted line leaves no blank line", "a\nb\nc", "a\nc"},
      {"CR LF line endings stay", "one\r\ntwo\r\n", "One.\r\nTwo.\r\n"},
      {"a decomposed accent stays decomposed", "cafe", QStringLiteral("cafe\u0301 au lait")},
      {"everything deleted", "gone", ""},
  };
  for (const Case& c : cases) {
    LocalRewriteEntry record;
    record.originalText = c.original;
    record.rewrittenText = c.rewritten;
    // The copied text comes from the record; the cases cover line deletion, CR LF endings,
    // combining accents and an empty result.
    const PolishActivityEntry entry = PolishActivityEntry::fromRecord(record);
    EXPECT_EQ(entry.polishedText(), c.rewritten) << c.name;
  }
}

TEST(ActivityModel, HiddenRemovedTextDropsLinesMadeOnlyOfRemovedText) {
  // Deletes line "b", so one diff line should hold nothing but removed text.
  const QList<DiffLine> lines = DiffEngine::diffLines("a\nb\nc", "a\nc");
  const QList<DiffLine> visible = ActivityModel::visibleLines(lines, false);
  for (const DiffLine& line : visible) {
    EXPECT_FALSE(ActivityModel::visibleItems(line, false).isEmpty());
  }
  // Hiding removed text drops at least that line, so fewer lines remain than when it is shown.
  EXPECT_LT(visible.size(), ActivityModel::visibleLines(lines, true).size());
}

TEST(ActivityModel, SidebarListsAndBadgeTotal) {
  const QDateTime d = at(2026, 1, 1, 0, 0);
  const QList<ActivityItem> items = {item("hist", "H", std::nullopt, d), item("main", "M", d), item("other", "O", d),
                                     item("odd", "X", d), item("none", "N", d)};
  // Section names must match exactly: "odd" is "Main" and lands in neither list, "none" has no
  // section, and "hist" goes to history because it has rewrites, even though its section is
  // "other".
  const QMap<QString, QString> sections{{"main", "main"}, {"other", "other"}, {"odd", "Main"}, {"hist", "other"}};
  const auto lists = ActivityModel::sidebarLists(items, [&](const QString& id) -> std::optional<QString> {
    if (!sections.contains(id)) return std::nullopt;
    return sections.value(id);
  });
  EXPECT_EQ(ids(lists.history), QStringList{"hist"});
  EXPECT_EQ(ids(lists.mainApps), QStringList{"main"});
  EXPECT_EQ(ids(lists.otherApps), QStringList{"other"});
  // Only "hist" has a badge, worth 1.
  EXPECT_EQ(ActivityModel::totalBadgeCount(items), 1);
}

}  // namespace
}  // namespace zq
