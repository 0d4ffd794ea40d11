/*
 * Tests the strategy settings view model over a SettingsFixture store driven by a manual
 * scheduler. The model loads on a later scheduler turn, so each test runs the scheduler before
 * reading configurations. The tests cover sort toggling per column, which entries count as
 * overrides and what a reset keeps, registering a browser-document host key once without a reload
 * loop, running the migration on first open, and destroying a model while work is still queued.
 */
#include <gtest/gtest.h>

#include "app/settings/BundleIDManagementViewModel.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"

namespace zq::settingstest {
namespace {

using testsupport::StdoutCapture;

// Read against the last two numbers given to record, the expected orders follow the third for
// discovered and the fourth for last used: d has 4, a 3, c 2, b 1, hence d a c b newest first.
TEST(BundleIDManagementViewModel, SortsNewestFirstThenByEachClickedColumn) {
  SettingsFixture f;
  // The store lists by name in code-point order: Alpha, Beta, Gamma, alpha.
  f.open(
      {record("b", "alpha", 2, 1), record("c", "Alpha", 3, 2), record("a", "Beta", 1, 3), record("d", "Gamma", 4, 4)});
  BundleIDManagementViewModel model(f.services());
  // The constructor only queues the load; the list stays empty until the scheduler runs.
  EXPECT_TRUE(model.configurations().empty()) << "the first load runs on a later turn";
  f.platform.scheduler.runPending();
  // Code-point order puts uppercase before lowercase, so Alpha (c), Beta (a), Gamma (d), then
  // alpha (b).
  ASSERT_EQ(keys(model.configurations()), QStringList({"c", "a", "d", "b"}));

  struct Step {
    std::optional<SortColumn> click;
    QStringList expected;
  };
  // The clicks build on each other: a second click on the same column reverses it, and a new
  // column starts ascending. Ignoring case, Alpha and alpha tie, so c stays before b as in the
  // store.
  const Step steps[] = {
      {std::nullopt, {"d", "a", "c", "b"}},             // last used, newest first
      {SortColumn::lastUsed, {"b", "c", "a", "d"}},     // oldest first
      {SortColumn::application, {"c", "b", "a", "d"}},  // names equal but for case keep store order
      {SortColumn::application, {"d", "a", "b", "c"}},  // exactly reversed
      {SortColumn::discovered, {"a", "b", "c", "d"}},
      {SortColumn::bundleId, {"a", "b", "c", "d"}},
      {SortColumn::bundleId, {"d", "c", "b", "a"}},
  };
  for (const Step& step : steps) {
    if (step.click) model.toggleSort(*step.click);
    EXPECT_EQ(keys(model.sortedConfigurations()), step.expected);
  }
}

TEST(BundleIDManagementViewModel, CountsOverridesButNotUsageCounts) {
  SettingsFixture f;
  std::vector<BundleIDConfiguration> records;
  auto add = [&](const QString& key, const std::function<void(BundleIDConfiguration&)>& set) {
    BundleIDConfiguration c = record(key, key, 1, 1);
    set(c);
    records.push_back(c);
  };
  add("read", [](BundleIDConfiguration& c) { c.readStrategyOverride = ReadStrategy::automatic; });
  add("write", [](BundleIDConfiguration& c) { c.writeStrategyOverride = WriteStrategy::plainPaste; });
  add("empty-traits", [](BundleIDConfiguration& c) { c.traitStates = std::map<QString, bool>{}; });
  add("profession", [](BundleIDConfiguration& c) { c.professionId = "lawyer"; });
  add("counts-only", [](BundleIDConfiguration& c) { c.traitUsageCounts = std::map<QString, qint64>{{"concise", 3}}; });
  add("nothing", [](BundleIDConfiguration&) {});
  f.open(records);
  BundleIDManagementViewModel model(f.services());
  f.platform.scheduler.runPending();
  EXPECT_EQ(model.configurations().size(), 6u);
  // Four count: read (an explicit automatic read override still counts), write, empty-traits (an
  // empty trait map still counts) and profession; counts-only and nothing do not.
  EXPECT_EQ(model.overrideCount(), 4);

  // Choosing automatic stores no override, so the entry stops counting.
  model.updateWriteStrategy("write", std::nullopt);
  f.platform.scheduler.runPending();
  EXPECT_EQ(model.overrideCount(), 3);
  EXPECT_EQ(f.store->writeStrategy("write"), std::nullopt);

  // A reset clears traits and profession too; usage counts stay.
  model.resetToDefault("empty-traits");
  model.resetToDefault("counts-only");
  f.platform.scheduler.runPending();
  EXPECT_EQ(model.overrideCount(), 2);
  EXPECT_TRUE(f.store->traitUsageCounts("counts-only").has_value());

  // Removing an entry that counted for nothing lowers the entry total but not the override count.
  model.removeConfiguration("nothing");
  f.platform.scheduler.runPending();
  EXPECT_EQ(model.configurations().size(), 5u);
}

TEST(BundleIDManagementViewModel, RegistersAFrontmostBrowserDocumentOnceAndTheReloadsStop) {
  SettingsFixture f;
  f.open({record("org.gnome.TextEditor", "Text Editor", 1, 1)});
  platform::RunningApplication browser;
  browser.processIdentifier = 77;
  browser.bundleIdentifier = "firefox-esr";
  browser.localizedName = "Firefox";
  f.workspace.addApplication(browser);
  f.workspace.bringToFront(77);
  const QString key = "firefox-esr[" + BundleIDConfigurationService::kDocumentEditorHost + "]";
  f.hostKey = key;

  StdoutCapture out;
  int changes = 0;
  // Counts change notifications so the test can require exactly one registration.
  auto token = f.platform.notifications.addObserver(BundleIDConfigurationService::kDidChangeNotification,
                                                    [&](const platform::Notification&) { ++changes; });
  BundleIDManagementViewModel model(f.services());
  int published = 0;
  QObject::connect(&model, &BundleIDManagementViewModel::configurationsChanged, [&] { ++published; });
  // runUntilIdle, unlike runPending, also runs the reload that the registration queues; a pending
  // count of zero afterwards shows no further reload was queued.
  f.platform.scheduler.runUntilIdle();

  EXPECT_EQ(out.lines().filter("Discovered new bundleID").size(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(published, 2) << "the first load, then one reload for the registration";
  EXPECT_EQ(f.platform.scheduler.pendingCount(), 0u);
  ASSERT_EQ(keys(model.configurations()), QStringList({"firefox-esr[docs.google.com]", "org.gnome.TextEditor"}));
  EXPECT_EQ(model.configurations()[0].appName, "Firefox" + BundleIDManagementViewModel::kBrowserDocumentSuffix);

  // Another site names its host; a key with "[" but no "]" is registered under itself.
  EXPECT_EQ(model.hostKeyDisplayName("firefox-esr[wiki.example.org]"), "Firefox (wiki.example.org)");
  // A key with "[" but no "]" is registered with the whole key as both its bundle id and its name.
  f.hostKey = "firefox-esr[half";
  model.loadConfigurations();
  f.platform.scheduler.runUntilIdle();
  const std::vector<BundleIDConfiguration> all = f.store->allConfigurations();
  // Three entries: the text editor, the documents key and the half key.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const BundleIDConfiguration& c) {
    return c.bundleId == "firefox-esr[half" && c.appName == "firefox-esr[half";
  }));
  EXPECT_EQ(out.lines().filter("Discovered new bundleID").size(), 1) << "lines() hands over what came since";
}

// A host key without brackets is not registered, so the store stays empty.
TEST(BundleIDManagementViewModel, PlainApplicationKeysAreNotRegistered) {
  SettingsFixture f;
  f.open();
  f.hostKey = "org.gnome.TextEditor";
  BundleIDManagementViewModel model(f.services());
  f.platform.scheduler.runUntilIdle();
  EXPECT_TRUE(model.configurations().empty());
}

TEST(BundleIDManagementViewModel, RunsTheMigrationOnceWhenTheWindowOpensFirst) {
  SettingsFixture f;
  // Without the completed flag, the first model to open runs the migration.
  f.platform.preferences.remove(BundleIDConfigurationService::kMigrationCompletedKey);
  f.open();
  StdoutCapture out;
  {
    BundleIDManagementViewModel first(f.services());
    f.platform.scheduler.runPending();
    // The migration fills the empty store with built-in strategies.
    EXPECT_FALSE(first.configurations().empty()) << "the built-in strategies arrive";
  }
  BundleIDManagementViewModel second(f.services());
  // The second model is built after the flag was set, so the only log lines are the two from the
  // first model.
  EXPECT_EQ(out.lines().filter("[ZQ-Mac][BundleIDWindow]"),
            QStringList({"[ZQ-Mac][BundleIDWindow] Migration not completed, running now",
                         "[ZQ-Mac][BundleIDWindow] Migration completed"}));
  EXPECT_EQ(f.platform.preferences.boolValue(BundleIDConfigurationService::kMigrationCompletedKey), true);
}

// The model is destroyed before the scheduler runs its queued load and before the store change;
// the test passes by running to the end without touching the destroyed model.
TEST(BundleIDManagementViewModel, AGoneModelIgnoresItsQueuedReloadAndTheNotification) {
  SettingsFixture f;
  f.open({record("a", "A", 1, 1)});
  auto model = std::make_unique<BundleIDManagementViewModel>(f.services());
  model.reset();
  f.store->recordBundleUsage("b", QStringLiteral("B"));
  f.platform.scheduler.runUntilIdle();
  SUCCEED();
}

}  // namespace
}  // namespace zq::settingstest
