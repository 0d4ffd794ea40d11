/*
 * Tests ActivityLoader on the shared activity fixture. Each test builds a loader from the
 * fixture's services, calls reload(), lets scheduled work finish with settle(), and then checks
 * every LoadedActivity the loader handed to its apply callback, which are kept in `applied` in
 * delivery order. One test checks the fetch cap and how rows group per application. The other
 * checks that overlapping reloads are each applied, in the order they fetched.
 */
#include <gtest/gtest.h>

#include "app/activity/ActivityLoader.h"
#include "app/activity/ActivityNotificationNames.h"
#include "tests/app/activity/ActivityFixture.h"

namespace zq {
namespace {

using activitytest::ActivityFixture;
using activitytest::at;

class ActivityReload : public ::testing::Test, public ActivityFixture {
 protected:
  // Repacks six of the fixture's services into the loader's own struct. The callback moves each
  // result into applied, so a test can count applies and read them in order.
  std::unique_ptr<ActivityLoader> loader() {
    const ActivityServices s = services();
    ActivityLoader::Services l{s.scheduler,        s.store,    s.makeDesktopEntries,
                               s.catalogueSection, s.drawIcon, s.workerMode};
    return std::make_unique<ActivityLoader>(l, [this](LoadedActivity loaded) { applied.push_back(std::move(loaded)); });
  }
  std::vector<LoadedActivity> applied;
};

TEST_F(ActivityReload, ReadsOnePageOfTheNewest200) {
  const QDateTime start = at(2026, 3, 1, 8, 0);
  // The oldest row belongs to an application that has nothing newer: it has no history here.
  add(QStringLiteral("org.example.Old"), "old", "Old.", start);
  // i % 3 spreads the rows over App0, App1 and App2, each one minute newer than the last. With the
  // Old row that makes 201 rows, so a fetch of the newest 200 leaves out only Old.
  for (int i = 1; i <= 200; ++i) {
    add(QStringLiteral("org.example.App%1").arg(i % 3), QStringLiteral("text %1").arg(i),
        QStringLiteral("Text %1.").arg(i), start.addSecs(i * 60));
  }
  auto l = loader();
  l->reload();
  settle();
  ASSERT_EQ(applied.size(), 1u);
  int total = 0;
  for (const ActivityItem& item : applied[0].items) {
    EXPECT_NE(item.bundleId, "org.example.Old");
    // Each item's badge counts its fetched rows, so the sum over all items equals the number of
    // rows read.
    total += item.badgeCount;
  }
  EXPECT_EQ(total, ActivityLoader::kFetchLimit);
  EXPECT_EQ(applied[0].items.size(), 3);
  // i = 200 is the newest row and 200 % 3 = 2 puts it under App2, so the first item's first
  // history entry is that rewrite.
  EXPECT_EQ(applied[0].items[0].history.first().rewrittenText, "Text 200.");
}

TEST_F(ActivityReload, CatalogueTilesJoinTheListAndAResultNeverReplacesALaterOne) {
  // Unlisted is installed but has no section entry, so it must not become a tile.
  installed = {entry("org.example.Main", "Main App", "red"), entry("org.example.Unlisted", "Unlisted", "red")};
  sections = {{"org.example.Main", "main"}};
  // A row with no host is grouped under the "unknown" item.
  add(std::nullopt, "a", "A.", at(2026, 3, 1, 8, 0));
  auto l = loader();
  // Two overlapping reloads: both finish, in the order they fetched.
  l->reload();
  installed << entry("org.example.Later", "Later", "");
  sections.insert("org.example.Later", "other");
  // The catalogue changes between the two reloads, so the second result carries one more tile than
  // the first: Main and unknown, then also Later.
  l->reload();
  settle();
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].items.size(), 2);
  EXPECT_EQ(applied[1].items.size(), 3);
  // The unknown group has history, so it comes before the catalogue tiles.
  EXPECT_EQ(applied[1].items[0].bundleId, "unknown");
  EXPECT_TRUE(applied[1].installed.contains("org.example.Unlisted"));
  EXPECT_EQ(l->reloadsApplied(), 2);
}

}  // namespace
}  // namespace zq
