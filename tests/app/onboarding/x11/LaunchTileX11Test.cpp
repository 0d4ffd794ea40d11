/*
 * Checks on a live X session that a desktop entry listed in the app catalogue becomes a launch
 * tile, and that trying that tile starts the program and records one use. The test writes the
 * entry into a temporary home and overrides the top-apps resource so the catalogue matches its
 * identifier. Discovery runs inline on the test scheduler, and the tile it finds goes to a
 * launcher backed by X11Workspace. The test then waits for the editor's window through xdotool,
 * checks ranking, onboarding flag and close count, and stops the program.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <csignal>

#include "app/onboarding/AppUsageRanking.h"
#include "app/onboarding/LaunchTileDiscovery.h"
#include "app/onboarding/LaunchTileLauncher.h"
#include "app/preferences/TopAppsRegistry.h"
#include "platform/desktop/XdgDesktopEntries.h"
#include "platform/foundation/Resources.h"
#include "platform/testing/TestPlatform.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/X11TestSession.h"

namespace zq {
namespace {

// How long the started editor may take to show its window.
constexpr std::chrono::milliseconds kWindowTimeout{15000};

TEST(LaunchTileX11, ATileOfAnInstalledEditorStartsItAndCountsOneUse) {
  // Skipped without DISPLAY, because window searches and launching need an X server.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/with-x-session";
  testsupport::TempHome home;
  // XDG_DATA_HOME is read only after TempHome is in place, so the entry is written under that
  // variable's current value.
  const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
  ASSERT_TRUE(testsupport::writeQtHostDesktopEntry(applications));
  const QString identifier = QString::fromLatin1(testsupport::kQtHostIdentifier);
  // One catalogue row whose bundle_id_regex is the host identifier. It must be set before the
  // TopAppsRegistry below is built, so that the catalogue matches the written entry.
  platform::Resources::setOverride(
      TopAppsRegistry::kResourceName,
      R"([{"bundle_id_regex":")" + identifier.toUtf8() +
          R"(","associated_app_notes":"test editor","category":"Writing","writing_traits":[],"section":"main"}])");
  const TopAppsRegistry catalogue;

  platform::testing::TestPlatform platform;
  platform::XdgDesktopEntries entries;
  // Inline mode plus runPending on the scheduler lets loadTiles deliver its list before the search
  // below runs.
  LaunchTileDiscovery discovery(entries, catalogue, platform.preferences, platform.scheduler,
                                platform::SerialQueue::Mode::Inline);
  QList<LaunchTile> tiles;
  discovery.loadTiles([&](QList<LaunchTile> delivered) { tiles = std::move(delivered); });
  platform.scheduler.runPending();
  const auto tile =
      std::find_if(tiles.cbegin(), tiles.cend(), [&](const LaunchTile& t) { return t.bundleIdentifier == identifier; });
  ASSERT_NE(tile, tiles.cend());
  EXPECT_EQ(tile->name, QStringLiteral("Test Qt Editor"));
  // The tile's target is the desktop file itself, for example <applications>/<identifier>.desktop.
  EXPECT_EQ(tile->target.url.toLocalFile(), applications + '/' + identifier + QStringLiteral(".desktop"));

  // No window of this class may exist yet, so the window found later comes from this launch.
  EXPECT_TRUE(testsupport::xdotoolOutput({"search", "--class", "ZqTestQtEditor"}).isEmpty());
  platform::X11Workspace workspace(&entries);
  int closes = 0;
  // The last member counts close callbacks; one launch must close exactly once.
  LaunchTileLauncher launcher({&workspace, &platform.preferences, &platform.scheduler, {}, [&] { ++closes; }});
  launcher.tryInApp(*tile);
  platform.scheduler.runPending();

  QString window;
  // Polls until xdotool lists a visible window; section keeps only the first id when several
  // match.
  EXPECT_TRUE(testsupport::waitUntil(
      [&] {
        window =
            testsupport::xdotoolOutput({"search", "--onlyvisible", "--class", "ZqTestQtEditor"}).section('\n', 0, 0);
        return !window.isEmpty();
      },
      kWindowTimeout));
  // One launch gives the identifier a ranking of exactly 1.0 and no other entries.
  EXPECT_EQ(AppUsageRanking::rankings(platform.preferences), (AppUsageRanking::Rankings{{identifier, 1.0}}));
  EXPECT_EQ(platform.preferences.boolValue(LaunchTileLauncher::kHasSeenOnboardingKey), true);
  EXPECT_EQ(closes, 1);

  // The editor was started by the desktop's launcher, not as our child: stop it by its id.
  const qint64 pid = testsupport::xdotoolOutput({"getwindowpid", window}).toLongLong();
  // Only a positive pid is signalled: an empty or unparsable answer gives 0, and kill(0, ...)
  // would signal the whole process group.
  if (pid > 0) ::kill(pid_t(pid), SIGTERM);
  // Drops the resource override so later tests read the real catalogue.
  platform::Resources::clearOverrides();
}

}  // namespace
}  // namespace zq
