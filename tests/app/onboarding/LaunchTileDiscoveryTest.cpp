/*
 * Tests how launch tiles are discovered from installed desktop entries, ranked and delivered. Each
 * test overrides the catalogue resource and rebuilds the registry that reads it. It writes real
 * desktop files with chosen modification times into a temporary folder and lists them in a fake
 * entry source; LaunchTileDiscovery then combines the entries, registry, preferences and
 * scheduler. discoverTiles runs a scan directly, while loadTiles, refreshTiles and showTiles hand
 * results to a callback only once the test runs the scheduler's pending work. AppUsageRanking
 * stores launch counts in preferences and orders tiles by them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QVariantMap>
#include <atomic>
#include <thread>

#include "app/onboarding/AppUsageRanking.h"
#include "app/onboarding/LaunchTileDiscovery.h"
#include "app/preferences/TopAppsRegistry.h"
#include "platform/foundation/Resources.h"
#include "platform/testing/FakeDesktopEntries.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/QtPrinters.h"

namespace zq {
namespace {

using platform::DesktopEntry;
using platform::testing::FakeDesktopEntries;

// Identifiers of the applications these tests install; only the first five can appear in the
// catalogue.
const QString kMail = QStringLiteral("com.apple.mail");
const QString kSlack = QStringLiteral("com.tinyspeck.slackmacgap");
const QString kOutlook = QStringLiteral("com.microsoft.Outlook");
const QString kThunderbird = QStringLiteral("org.mozilla.thunderbird");
const QString kPages = QStringLiteral("com.apple.iWork.Pages");
const QString kWord = QStringLiteral("com.microsoft.Word");
const QString kNotes = QStringLiteral("com.apple.Notes");
const QString kTextEdit = QStringLiteral("com.apple.TextEdit");
// A fixed UTC instant that installed files are dated against, so tile order never depends on the
// real clock.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// A catalogue of the applications these tests install; the defaults Word, Notes and TextEdit are
// left out of it on purpose, so only the default rows find them.
QByteArray catalogue(const QStringList& known = {kMail, kSlack, kOutlook, kThunderbird, kPages}) {
  QByteArray json = "[";
  for (qsizetype i = 0; i < known.size(); ++i) {
    // Commas go only between entries, which keeps the array valid JSON.
    if (i) json += ',';
    // Each identifier is written as the entry's pattern; the other fields stay constant.
    json += R"({"bundle_id_regex":")" + known[i].toUtf8() +
            R"(","associated_app_notes":"","category":"Writing","writing_traits":[],"section":"main"})";
  }
  return json + "]";
}

class LaunchTileDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is built after the override; elsewhere, too, the catalogue is changed only
    // together with a new registry.
    platform::Resources::setOverride(TopAppsRegistry::kResourceName, catalogue());
    registry = std::make_unique<TopAppsRegistry>();
  }
  // Clearing the overrides keeps this catalogue from leaking into other tests.
  void TearDown() override { platform::Resources::clearOverrides(); }

  // Writes a desktop file for `id` modified `minutesAgo` before kNow (in `folder`, a
  // sub-folder of the temporary one) and lists it.
  DesktopEntry install(const QString& id, const QString& name, int minutesAgo, const QString& folder = "system",
                       const QString& icon = {}) {
    // Creates the sub-folder on demand, so that user and system files can sit side by side.
    QDir(dir.path()).mkpath(folder);
    const QString path = dir.path() + '/' + folder + '/' + id + ".desktop";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\n");
    file.close();
    // The date is set after the content has been written and closed, so the write cannot bump it;
    // setFileTime needs an open file, hence the second open.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.setFileTime(kNow.addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime));
    file.close();
    DesktopEntry entry;
    entry.id = id;
    entry.name = name;
    entry.icon = icon;
    entry.filePath = path;
    // Entries are listed in the order they are installed, which is the order discovery sees them
    // in.
    entries.add(entry);
    return entry;
  }

  // Inline by default; only the race test asks for a threaded queue.
  std::unique_ptr<LaunchTileDiscovery> discovery(
      platform::SerialQueue::Mode mode = platform::SerialQueue::Mode::Inline) {
    return std::make_unique<LaunchTileDiscovery>(entries, *registry, platform.preferences, platform.scheduler, mode);
  }

  static QStringList names(const QList<LaunchTile>& tiles) {
    QStringList list;
    for (const LaunchTile& tile : tiles) list << tile.name;
    return list;
  }

  QTemporaryDir dir;
  FakeDesktopEntries entries;
  platform::testing::TestPlatform platform;
  std::unique_ptr<TopAppsRegistry> registry;
};

struct Installed {
  QString id;
  QString name;
  int minutesAgo;
};

struct DiscoveryCase {
  const char* label;
  QList<Installed> installed;
  QStringList expected;  // tile names in order
  bool pagesCatalogued = true;
};

TEST_F(LaunchTileDiscoveryTest, DiscoversCataloguedApplicationsAndTopsUpWithDefaults) {
  // Traces: with nothing installed, only the web tile remains. Four catalogued entries fill the
  // list newest first, and kWord is not added. Three catalogued entries plus four defaults make
  // seven tiles. When kPages is catalogued it becomes one tile under its installed name, while the
  // defaults show fixed names rather than installed ones.
  const QList<DiscoveryCase> cases = {
      {"nothing catalogued, no default installed: the web tile only", {}, {"Google Docs"}},
      {"four catalogued: no defaults, no web tile (newest first)",
       {{kMail, "Mail", 4},
        {kSlack, "Slack", 1},
        {kOutlook, "Outlook", 3},
        {kThunderbird, "Thunderbird", 2},
        {kWord, "Word installed", 9}},
       {"Slack", "Thunderbird", "Outlook", "Mail"}},
      {"three catalogued and all four defaults: seven tiles, no web tile",
       {{kMail, "Mail", 1},
        {kSlack, "Slack", 2},
        {kOutlook, "Outlook", 3},
        {kWord, "Word 16", 4},
        {kPages, "Pages 14", 5},
        {kNotes, "Notes 4", 6},
        {kTextEdit, "TextEdit 1", 7}},
       {"Mail", "Slack", "Outlook", "Microsoft Word", "Pages", "Notes", "TextEdit"},
       false},
      {"Pages among three catalogued: one Pages tile, its own name; three defaults and the web tile",
       {{kMail, "Mail", 1},
        {kPages, "Pages Document Editor", 2},
        {kSlack, "Slack", 3},
        {kWord, "Word 16", 4},
        {kNotes, "Notes 4", 5},
        {kTextEdit, "TextEdit 1", 6}},
       {"Mail", "Pages Document Editor", "Slack", "Microsoft Word", "Notes", "TextEdit", "Google Docs"}},
  };
  for (const DiscoveryCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from no entries, its own catalogue and a registry built from that
    // catalogue.
    entries.clear();
    QStringList known = {kMail, kSlack, kOutlook, kThunderbird};
    if (c.pagesCatalogued) known << kPages;
    platform::Resources::setOverride(TopAppsRegistry::kResourceName, catalogue(known));
    registry = std::make_unique<TopAppsRegistry>();
    for (const Installed& app : c.installed) install(app.id, app.name, app.minutesAgo);
    const QList<LaunchTile> tiles = discovery()->discoverTiles();
    EXPECT_EQ(names(tiles), c.expected);
    // Web tiles carry a fixed address and symbol but no identifier or date; app tiles point at
    // their local desktop file.
    for (const LaunchTile& tile : tiles) {
      EXPECT_FALSE(tile.id.isNull());
      if (tile.target.kind == LaunchTarget::Kind::Web) {
        EXPECT_EQ(tile.target.url, LaunchTileDiscovery::kWebTileAddress);
        EXPECT_EQ(tile.fallbackSymbolName, QStringLiteral("globe"));
        EXPECT_FALSE(tile.bundleIdentifier);
        EXPECT_FALSE(tile.modifiedAt);
      } else {
        EXPECT_TRUE(tile.target.url.isLocalFile());
        EXPECT_TRUE(tile.bundleIdentifier);
        EXPECT_TRUE(tile.modifiedAt);
      }
    }
  }
}

TEST_F(LaunchTileDiscoveryTest, OneTilePerIdentifierTheFirstEntryWinsAndNamesFallBackToTheFile) {
  // The user copy is added first. Although the system copy is newer, the first entry for an
  // identifier wins, so Mail is dated thirty minutes back.
  const DesktopEntry user = install(kMail, "Mail (mine)", 30, "user");
  install(kMail, "Mail (system)", 1, "system");  // newer, but lower in XDG precedence
  // An empty name falls back to the file's base name, which here is the identifier itself.
  install(kSlack, "", 2);
  // The final true marks this entry hidden, and it yields no tile.
  entries.add(DesktopEntry{kOutlook, "Hidden Outlook", {}, {}, {}, {}, {}, dir.path() + "/x.desktop", {}, true});

  const QList<LaunchTile> tiles = discovery()->discoverTiles();
  // Slack, two minutes old, comes before the user Mail at thirty minutes; no default is installed,
  // so the web tile follows.
  ASSERT_EQ(names(tiles), (QStringList{kSlack, "Mail (mine)", "Google Docs"}));
  EXPECT_EQ(tiles[1].target, LaunchTarget::app(user.filePath));
  EXPECT_EQ(tiles[1].modifiedAt, kNow.addSecs(-60 * 30));
}

TEST_F(LaunchTileDiscoveryTest, RankingsOrderTilesAndAStoredNonNumberCountsAsNoUsage) {
  install(kMail, "Mail", 1);
  install(kSlack, "Slack", 2);
  install(kOutlook, "Outlook", 3);
  // Counts may be doubles or integers: Outlook with 2 and Slack with 1 come before Mail, which has
  // none.
  platform.preferences.setDictionary(AppUsageRanking::kRankingsKey, QVariantMap{{kOutlook, 2.0}, {kSlack, 1}});
  EXPECT_EQ(names(discovery()->discoverTiles()), (QStringList{"Outlook", "Slack", "Mail", "Google Docs"}));

  // A single non-number value makes the whole stored dictionary read as empty, so the order falls
  // back to newest first.
  platform.preferences.setDictionary(AppUsageRanking::kRankingsKey,
                                     QVariantMap{{kOutlook, 2.0}, {kSlack, QStringLiteral("many")}});
  EXPECT_TRUE(AppUsageRanking::rankings(platform.preferences).isEmpty());
  EXPECT_EQ(names(discovery()->discoverTiles()), (QStringList{"Mail", "Slack", "Outlook", "Google Docs"}));

  // The next launch replaces the bad dictionary with one holding only that launch.
  AppUsageRanking::recordLaunch(platform.preferences, kMail);
  EXPECT_EQ(AppUsageRanking::rankings(platform.preferences), (AppUsageRanking::Rankings{{kMail, 1.0}}));
}

TEST_F(LaunchTileDiscoveryTest, TilesThatDifferOnlyInLetterCaseKeepTheirOrder) {
  // Builds a tile with only its name, date and target set.
  auto tile = [](const QString& name, std::optional<QDateTime> date) {
    LaunchTile t;
    t.name = name;
    t.modifiedAt = date;
    t.target = LaunchTarget::app("/x/" + name);
    return t;
  };
  const QDateTime day = kNow;
  for (const QStringList& order : {QStringList{"writer", "Writer"}, QStringList{"Writer", "writer"}}) {
    QList<LaunchTile> tiles = {tile("zed", day), tile(order[0], day), tile("Alpha", day), tile(order[1], day),
                               tile("undated", std::nullopt)};
    // With no rankings, dated tiles sort by name ignoring case, tiles equal but for case keep
    // their input order, and the undated tile goes last. Both input orders of writer and Writer
    // are checked.
    AppUsageRanking::sortTiles(tiles, {});
    QStringList sorted;
    for (const LaunchTile& t : tiles) sorted << t.name;
    EXPECT_EQ(sorted, (QStringList{"Alpha", order[0], order[1], "zed", "undated"}));
  }
}

TEST_F(LaunchTileDiscoveryTest, ScannedNamesMergeIntoTheStoredNames) {
  install(kMail, "Mail", 1);
  // Stored names for identifiers that were not scanned are kept; scanned identifiers overwrite
  // their old names.
  platform.preferences.setDictionary(LaunchTileDiscovery::kNamesKey,
                                     QVariantMap{{"gone.app", "Gone"}, {kMail, "Old Mail"}});
  discovery()->discoverTiles();
  EXPECT_EQ(platform.preferences.dictionaryValue(LaunchTileDiscovery::kNamesKey),
            (QVariantMap{{"gone.app", "Gone"}, {kMail, "Mail"}}));

  // A stored dictionary of the wrong shape is started afresh.
  platform.preferences.setDictionary(LaunchTileDiscovery::kNamesKey, QVariantMap{{"gone.app", 3}});
  // A non-string value makes the whole stored dictionary be replaced by the scanned names alone.
  discovery()->discoverTiles();
  EXPECT_EQ(platform.preferences.dictionaryValue(LaunchTileDiscovery::kNamesKey), (QVariantMap{{kMail, "Mail"}}));
}

TEST_F(LaunchTileDiscoveryTest, LoadDeliversOnTheMainLoopWithIconsAndRefreshOnlyOnARealChange) {
  // A real image file gives one entry an icon that loads; the other entry names a theme icon that
  // does not exist.
  QImage picture(32, 32, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  const QString iconPath = dir.path() + "/icon.png";
  ASSERT_TRUE(picture.save(iconPath));
  struct App {
    QString id, name;
    int minutesAgo;
    QString icon = {};
  };
  auto installAll = [&](const QList<App>& apps) {
    entries.clear();
    for (const App& app : apps) install(app.id, app.name, app.minutesAgo, "system", app.icon);
  };
  installAll({{kMail, "Mail", 1, iconPath}, {kSlack, "Slack", 2, "no-such-theme-icon"}});
  auto service = discovery();

  QList<QList<LaunchTile>> delivered;
  auto collect = [&](QList<LaunchTile> tiles) { delivered << tiles; };
  service->loadTiles(collect);
  // The scan has run inline and filled the cache, but delivery waits for the scheduler.
  EXPECT_TRUE(delivered.isEmpty()) << "delivered before the main loop turned";
  ASSERT_TRUE(service->cachedTiles());
  platform.scheduler.runPending();
  ASSERT_EQ(delivered.size(), 1);
  const QList<LaunchTile> shown = delivered.last();
  EXPECT_EQ(names(shown), (QStringList{"Mail", "Slack", "Google Docs"}));
  // The loaded icon is scaled to the tile side; the missing theme icon and the web tile stay null.
  EXPECT_EQ(shown[0].icon.deviceIndependentSize(), QSizeF(LaunchTile::kIconSide, LaunchTile::kIconSide));
  EXPECT_TRUE(shown[1].icon.isNull());
  EXPECT_TRUE(shown[2].icon.isNull());
  // The cached copy holds no icons; icons are attached only to the delivered list.
  EXPECT_TRUE(service->cachedTiles()->first().icon.isNull()) << "icons are drawn on the main thread only";

  struct Change {
    const char* label;
    QList<App> installed;
    bool delivers;
  };
  // Fresh tile ids and different icons do not count as a change, while a file date, a name or an
  // added entry does. Each step compares against the list the previous step left in the cache, so
  // the name case keeps Slack's new date and changes only the name.
  const QList<Change> changes = {
      {"nothing changed (new ids, new icons)", {{kMail, "Mail", 1, iconPath}, {kSlack, "Slack", 2}}, false},
      {"only an icon changed", {{kMail, "Mail", 1, "other-icon"}, {kSlack, "Slack", 2}}, false},
      {"a file's date changed", {{kMail, "Mail", 1}, {kSlack, "Slack", 0}}, true},
      {"a name changed", {{kMail, "Mail 2", 1}, {kSlack, "Slack", 0}}, true},
      {"an application was added", {{kMail, "Mail 2", 1}, {kSlack, "Slack", 0}, {kOutlook, "Outlook", 5}}, true},
  };
  QList<LaunchTile> current = shown;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.label);
    installAll(change.installed);
    delivered.clear();
    // Compares a new scan with the given list and calls back only if the two differ.
    service->refreshTiles(current, collect);
    platform.scheduler.runPending();
    EXPECT_EQ(delivered.size(), change.delivers ? 1 : 0);
    // The next change is judged against what this step left in the cache.
    current = *service->cachedTiles();
  }
}

TEST_F(LaunchTileDiscoveryTest, ShowTilesHandsOnTheCachedListAtOnceThenTheRefreshedOne) {
  install(kMail, "Mail", 1);
  auto service = discovery();
  QList<QStringList> delivered;
  auto collect = [&](QList<LaunchTile> tiles) { delivered << names(tiles); };

  service->showTiles(collect);  // nothing cached: a first load
  platform.scheduler.runPending();
  // A first load delivers only the scanned list.
  EXPECT_EQ(delivered, (QList<QStringList>{{"Mail", "Google Docs"}}));

  delivered.clear();
  service->showTiles(collect);  // cached and unchanged: once
  platform.scheduler.runPending();
  EXPECT_EQ(delivered, (QList<QStringList>{{"Mail", "Google Docs"}}));

  delivered.clear();
  // Slack is newer than Mail, yet Mail's count keeps Mail first. The first delivery is the old
  // cached list re-sorted, without Slack; the second is the new scan.
  install(kSlack, "Slack", 0);
  platform.preferences.setDictionary(AppUsageRanking::kRankingsKey, QVariantMap{{kMail, 1.0}});
  service->showTiles(collect);  // the cached list sorted by today's counts, then the new scan
  platform.scheduler.runPending();
  EXPECT_EQ(delivered, (QList<QStringList>{{"Mail", "Google Docs"}, {"Mail", "Slack", "Google Docs"}}));
}

TEST_F(LaunchTileDiscoveryTest, ReadersOfTheCacheNeverSeeAHalfWrittenListWhileScansRun) {
  // Six entries share one identifier, so only the first makes a tile; with the three others, every
  // complete list holds exactly four tiles.
  for (int i = 0; i < 6; ++i) install(QStringLiteral("com.apple.mail"), QStringLiteral("Mail %1").arg(i), i);
  install(kSlack, "Slack", 7);
  install(kOutlook, "Outlook", 8);
  install(kThunderbird, "Thunderbird", 9);
  auto service = discovery(platform::SerialQueue::Mode::Threaded);

  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> torn{0};
  // Reads the cache in a tight loop while scans replace it; a list of the wrong size, or a tile
  // with no name or id, would mean a half-written list.
  std::thread reader([&] {
    while (!stop.load()) {
      const std::optional<QList<LaunchTile>> cached = service->cachedTiles();
      if (!cached) continue;
      ++reads;
      if (cached->size() != 4) ++torn;
      for (const LaunchTile& tile : *cached)
        if (tile.name.isEmpty() || tile.id.isNull()) ++torn;
    }
  });
  // Forty refreshes with no current list and no callback, there only to keep the cache being
  // rewritten.
  for (int i = 0; i < 40; ++i) service->refreshTiles({}, {});
  // Waits for every scan before stopping the reader, so the reads overlap all of the scans.
  service->waitUntilIdle();
  stop = true;
  reader.join();
  // Guards against a run in which the reader never saw a cache at all.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace zq
