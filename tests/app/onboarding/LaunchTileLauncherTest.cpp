/*
 * Tests what happens when a tile is tried. LaunchTileLauncher is built from a fake workspace,
 * preferences, the scheduler and two callbacks, one recording the sent event and one counting
 * closes. Each try sends the event first and asks the workspace to open the web address or desktop
 * file. On success, an application with an identifier gains a launch count, and onboarding is
 * marked seen once the scheduler has run. The close comes at once for the web but only after the
 * scheduler runs for applications.
 */
#include <gtest/gtest.h>

#include "app/onboarding/AppUsageRanking.h"
#include "app/onboarding/LaunchTileLauncher.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"

namespace zq {
namespace {

// Holds one call of the event callback together with all its arguments.
struct SentEvent {
  QString event;
  QMap<QString, QString> properties;
  std::optional<QString> hostBundleId;
  std::optional<QString> hostName;
};

class LaunchTileLauncherTest : public ::testing::Test {
 protected:
  LaunchTileLauncher launcher() {
    // Takes the current workspace pointer, so a launcher must be made after the workspace is
    // replaced.
    return LaunchTileLauncher(
        {workspace.get(), &platform.preferences, &platform.scheduler,
         [this](const QString& event, const QMap<QString, QString>& properties,
                const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
           events.push_back({event, properties, hostBundleId, hostName});
         },
         [this] { ++closes; }});
  }

  static LaunchTile appTile(const QString& name, std::optional<QString> identifier) {
    LaunchTile tile;
    tile.id = QUuid::createUuid();
    tile.name = name;
    // The target is a desktop file path built from the name; the identifier may be absent.
    tile.target = LaunchTarget::app(QStringLiteral("/usr/share/applications/%1.desktop").arg(name));
    tile.bundleIdentifier = std::move(identifier);
    return tile;
  }
  // A web tile has no id and no identifier set.
  static LaunchTile webTile() {
    LaunchTile tile;
    tile.name = QStringLiteral("Google Docs");
    tile.target = LaunchTarget::web(QUrl(QStringLiteral("https://docs.example.com/")));
    return tile;
  }

  platform::testing::TestPlatform platform;
  std::unique_ptr<platform::testing::FakeWorkspace> workspace = std::make_unique<platform::testing::FakeWorkspace>();
  std::vector<SentEvent> events;
  int closes = 0;
};

TEST_F(LaunchTileLauncherTest, OpensTheTargetAndOnSuccessEndsOnboarding) {
  struct Case {
    const char* label;
    LaunchTile tile;
    bool opens;
    double expectedCount;  // of "writer.app"; 0 for none
    bool closesBeforeTheLoopTurns;
  };
  // Only an opened application with an identifier gains a count; refused targets neither close nor
  // mark onboarding seen.
  const QList<Case> cases = {
      {"web, opened", webTile(), true, 0, true},
      {"web, refused", webTile(), false, 0, false},
      {"application, started", appTile("Writer", QStringLiteral("writer.app")), true, 1, false},
      {"application gone from its file", appTile("Writer", QStringLiteral("writer.app")), false, 0, false},
      {"application without an identifier", appTile("Writer", std::nullopt), true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform.preferences.remove(AppUsageRanking::kRankingsKey);
    platform.preferences.remove(LaunchTileLauncher::kHasSeenOnboardingKey);
    events.clear();
    closes = 0;
    // A fresh workspace for each case clears the opened list and any refusal.
    workspace = std::make_unique<platform::testing::FakeWorkspace>();
    if (!c.opens) {
      // Refusing https and failing every entry launch makes both kinds of tile fail.
      workspace->refuseScheme(QStringLiteral("https"));
      workspace->setEntryLaunchFailure(QStringLiteral("no such file"));
    }

    launcher().tryInApp(c.tile);

    // The event goes first, whatever happens.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, LaunchTileLauncher::kEventName);
    EXPECT_EQ(events[0].properties, (QMap<QString, QString>{{"app", c.tile.name}}));
    EXPECT_FALSE(events[0].hostBundleId);
    // The host identifier is left empty and the host name is a fixed string.
    EXPECT_EQ(events[0].hostName, QStringLiteral("Zenquill"));

    if (c.tile.target.kind == LaunchTarget::Kind::App) {
      // The file is handed to the workspace even when that launch fails.
      ASSERT_EQ(workspace->openedEntries().size(), 1);
      EXPECT_EQ(workspace->openedEntries().last().filePath, c.tile.target.url.toLocalFile());
    }
    // Counted at once, on this (the main) thread.
    const AppUsageRanking::Rankings counts = AppUsageRanking::rankings(platform.preferences);
    EXPECT_EQ(counts.value(QStringLiteral("writer.app"), 0.0), c.expectedCount);
    EXPECT_EQ(counts.size(), c.expectedCount > 0 ? 1 : 0);

    // Only the opened web tile closes before the scheduler runs.
    EXPECT_EQ(closes, c.closesBeforeTheLoopTurns ? 1 : 0);
    platform.scheduler.runPending();
    EXPECT_EQ(closes, c.opens ? 1 : 0);
    // On failure the key stays absent rather than being set to false.
    EXPECT_EQ(platform.preferences.boolValue(LaunchTileLauncher::kHasSeenOnboardingKey),
              c.opens ? std::optional(true) : std::nullopt);
  }
}

TEST_F(LaunchTileLauncherTest, TwoLaunchesInQuickSuccessionBothCount) {
  // One launcher handles both tries, with no scheduler run between them.
  LaunchTileLauncher action = launcher();
  const LaunchTile writer = appTile("Writer", QStringLiteral("writer.app"));
  action.tryInApp(writer);
  action.tryInApp(writer);
  platform.scheduler.runPending();
  // Each try counts, so two quick launches give 2.
  EXPECT_EQ(AppUsageRanking::rankings(platform.preferences).value(QStringLiteral("writer.app")), 2.0);
  EXPECT_EQ(workspace->openedEntries().size(), 2);
  EXPECT_EQ(closes, 2);  // the manager's close is harmless the second time
}

}  // namespace
}  // namespace zq
