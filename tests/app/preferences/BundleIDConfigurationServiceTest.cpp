/*
 * Drives the configuration service end to end through the fixture: save and reload, usage
 * recording and its defaults, and the setters with their log lines and tracked events. It also
 * covers count saturation, handling of older, newer and unreadable files on load, import merging,
 * concurrent reads, the start-up migration from the built-in strategy table, and name derivation.
 * Mutators change memory at once and save later, so tests call waitUntilIdle before reading the
 * file or the captured output. Change notifications go to the main queue and arrive only when
 * runPending runs the virtual scheduler. Time comes from the scheduler's wall clock and moves only
 * through advance, so the stamps in the file are exact.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <atomic>
#include <limits>
#include <thread>

#include "app/preferences/BundleIDConfigurationService.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/preferences/BundleIDConfigFixture.h"

using zq::BundleIDConfiguration;
using zq::BundleIDConfigurationFile;
using zq::BundleIDConfigurationService;
using zq::ReadStrategy;
using zq::WriteStrategy;
using zq::testsupport::StdoutCapture;

namespace {

// Lines are compared only after withPrefix keeps those with this prefix and strips it, so other
// output, including the migration banner with its shorter prefix, is left out.
constexpr auto kPrefix = "[ZQ-Mac][BundleIDConfig] ";
const QString kEditorKey = "com.google.Chrome[docs.google.com]";

QDateTime utc(const char* iso) { return QDateTime::fromString(iso, Qt::ISODate).toUTC(); }

QStringList withPrefix(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines) {
    if (l.startsWith(kPrefix)) out << l.mid(int(strlen(kPrefix)));
  }
  return out;
}

// A current-version file whose only record lacks lastUsed, so strict decoding rejects the whole
// file.
const QByteArray kUnreadableFile = R"({"version": "1.3", "lastModified": "2025-03-01T09:30:00Z", "bundleIDs": {
    "org.gnome.TextEditor": {"bundleId": "org.gnome.TextEditor", "appName": "Text Editor",
        "dateDiscovered": "2025-01-01T00:00:00Z", "readStrategyOverride": "clipboard_copy"}}})";

class BundleIDConfigurationServiceTest : public zq::testsupport::BundleIDConfigTest {};

TEST_F(BundleIDConfigurationServiceTest, PlainAndDocumentEditorKeysSurviveSaveAndLoad) {
  auto service = makeService();
  // The Preferences folder is created by the first save, not by loading.
  EXPECT_FALSE(QDir(dir.path() + "/Preferences").exists()) << "loading writes nothing";
  service->recordBundleUsage("org.gnome.TextEditor", QString("Text Editor"));
  service->recordBundleUsage(kEditorKey, QString("Google Chrome"));
  service->setReadStrategy(ReadStrategy::clipboardCopy, kEditorKey);
  // Clearing a write override that was never set must still round-trip as absent.
  service->setWriteStrategy(std::nullopt, kEditorKey);
  service->storeTraitStates(std::map<QString, bool>{{"concise", true}}, kEditorKey);
  service->incrementTraitUsageCounts({"concise", "concise"}, kEditorKey);
  service->setProfession(QString("legal"), "org.gnome.TextEditor");
  // Saves happen after the calls return, so waiting makes the file complete before it is read.
  service->waitUntilIdle();
  const auto before = service->allConfigurations();

  const QByteArray text = readConfigFile();
  EXPECT_TRUE(text.contains("\"com.google.Chrome[docs.google.com]\": {"));
  EXPECT_TRUE(text.contains("\"bundleId\": \"com.google.Chrome[docs.google.com]\""));
  EXPECT_EQ(configJson()["version"], "1.3");

  // Destroying the first service before building the second makes the reload see only what was
  // saved.
  service.reset();
  auto reloaded = makeService();
  EXPECT_EQ(reloaded->allConfigurations(), before);
  EXPECT_EQ(reloaded->readStrategy(kEditorKey), ReadStrategy::clipboardCopy);
  EXPECT_EQ(reloaded->writeStrategy(kEditorKey), std::nullopt);
  // Two increments of the same trait in one call count twice, giving 2.
  EXPECT_EQ(reloaded->traitUsageCounts(kEditorKey), (std::map<QString, qint64>{{"concise", 2}}));
  EXPECT_EQ(reloaded->professionId("org.gnome.TextEditor"), QString("legal"));
  // A file already at the current version is loaded without being rewritten, so its bytes stay
  // identical.
  EXPECT_EQ(readConfigFile(), text) << "loading a current file does not rewrite it";
}

TEST_F(BundleIDConfigurationServiceTest, RecordingUsageCreatesOnceThenOnlyMovesLastUsed) {
  auto service = makeService();
  int notified = 0;
  auto token = platform.notifications.addObserver(BundleIDConfigurationService::kDidChangeNotification,
                                                  [&](const zq::platform::Notification&) { ++notified; });
  StdoutCapture capture;
  // No name is given, so one is derived from the last identifier component: "writer-pro" becomes
  // "Writer Pro".
  service->recordBundleUsage("com.example.writer-pro");
  const QDateTime first = platform.scheduler.wallNow();
  // The notification waits on the main queue until runPending delivers it.
  EXPECT_EQ(notified, 0) << "posted on the main queue, not synchronously";
  platform.scheduler.advance(std::chrono::seconds(90));
  // Recording a known key again keeps the original name and discovery date and only moves
  // lastUsed, here by the 90 s advance.
  service->recordBundleUsage("com.example.writer-pro", QString("Another Name"));
  service->waitUntilIdle();
  const QStringList lines = withPrefix(capture.lines());
  // Delivers both queued notifications, one per recording.
  platform.scheduler.runPending();

  EXPECT_EQ(notified, 2);
  // Both save lines follow both usage lines, so each save runs after its call has returned rather
  // than inside it.
  EXPECT_EQ(lines, (QStringList{"Discovered new bundleID: com.example.writer-pro (Writer Pro)",
                                "Updated existing bundleID: com.example.writer-pro",
                                "Saved configuration with 1 entries", "Saved configuration with 1 entries"}));
  const auto all = service->allConfigurations();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].appName, "Writer Pro");
  // A new record starts with read axWithClipboardFallback and write plainPaste rather than with no
  // overrides.
  EXPECT_EQ(all[0].readStrategyOverride, ReadStrategy::axWithClipboardFallback);
  EXPECT_EQ(all[0].writeStrategyOverride, WriteStrategy::plainPaste);
  EXPECT_EQ(all[0].dateDiscovered, first);
  EXPECT_EQ(all[0].lastUsed, first.addSecs(90));
}

TEST_F(BundleIDConfigurationServiceTest, StrategyChangesAndTheWordProcessorFallback) {
  auto service = makeService();
  service->recordBundleUsage("com.microsoft.Word", QString("Word"));
  service->recordBundleUsage("org.gnome.TextEditor", QString("Text Editor"));
  service->resetOverrides("com.microsoft.Word");
  service->resetOverrides("org.gnome.TextEditor");
  // After resetOverrides neither record has a read override. Even so, the word processor's read
  // still resolves to clipboardWithAXFallback while the text editor's is absent, and the write
  // side has no such fallback.
  EXPECT_EQ(service->readStrategy("com.microsoft.Word"), ReadStrategy::clipboardWithAXFallback);
  EXPECT_EQ(service->readStrategy("org.gnome.TextEditor"), std::nullopt);
  EXPECT_EQ(service->writeStrategy("com.microsoft.Word"), std::nullopt);

  platform.scheduler.advance(std::chrono::seconds(5));
  service->setReadStrategy(ReadStrategy::automatic, "org.gnome.TextEditor");
  // Storing automatic keeps an explicit value, distinct from clearing to nullopt.
  EXPECT_EQ(service->readStrategy("org.gnome.TextEditor"), ReadStrategy::automatic) << "automatic is not clearing";
  // Index 0 is the text editor, first by name, and its lastUsed moved to the clock after the 5 s
  // advance.
  EXPECT_EQ(service->allConfigurations()[0].lastUsed, platform.scheduler.wallNow()) << "a change moves lastUsed";
  service->setReadStrategy(std::nullopt, "org.gnome.TextEditor");
  EXPECT_EQ(service->readStrategy("org.gnome.TextEditor"), std::nullopt);
  // The key has no record, so nothing is stored, yet the change is still tracked as event 2.
  service->setWriteStrategy(WriteStrategy::deleteThenPaste, "unknown.app");
  service->setProfession(std::nullopt, "org.gnome.TextEditor");
  EXPECT_EQ(service->allConfigurations().size(), 2u) << "a change for an unknown key makes no record";

  // Four events come from the three strategy setters and the profession setter; recording usage
  // and resetOverrides track nothing.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].event, "bundle_strategy_updated");
  EXPECT_EQ(events[0].properties, (QMap<QString, QString>{{"type", "read"}, {"strategy", "automatic"}}));
  EXPECT_EQ(events[0].hostBundleId, QString("org.gnome.TextEditor"));
  // "TextEditor" is derived as one word, keeping only its first letter in upper case.
  EXPECT_EQ(events[0].hostName, QString("Texteditor")) << "named from the identifier, not the record";
  EXPECT_EQ(events[1].properties, events[0].properties) << "clearing reports automatic too";
  EXPECT_EQ(events[2].properties, (QMap<QString, QString>{{"type", "write"}, {"strategy", "delete_then_paste"}}));
  EXPECT_EQ(events[2].hostBundleId, QString("unknown.app"));
  EXPECT_EQ(events[3].event, "bundle_profession_updated");
  // Clearing the profession reports it as "general".
  EXPECT_EQ(events[3].properties, (QMap<QString, QString>{{"professionId", "general"}}));
}

TEST_F(BundleIDConfigurationServiceTest, TraitStatesCountsAndReset) {
  auto service = makeService();
  service->recordBundleUsage("app", QString("App"));
  service->waitUntilIdle();
  StdoutCapture capture;
  // An empty list changes nothing and saves nothing.
  service->incrementTraitUsageCounts({}, "app");
  service->storeTraitStates(std::map<QString, bool>{{"warm", true}, {"brief", true}, {"formal", false}}, "app");
  service->incrementTraitUsageCounts({"warm", "brief", "warm"}, "app");
  service->incrementTraitUsageCounts({"warm"}, "app");
  service->setProfession(QString("medical"), "app");
  service->resetOverrides("app");
  service->storeTraitStates(std::nullopt, "app");
  service->waitUntilIdle();
  const QStringList lines = withPrefix(capture.lines());

  // Six saves: the two storeTraitStates calls, the two non-empty increments, setProfession and
  // resetOverrides.
  EXPECT_EQ(lines.filter("Saved configuration").size(), 6) << "the empty increment saves nothing";
  EXPECT_EQ(lines.filter("Incremented trait usage counts").size(), 2);
  // Enabled and disabled trait names are logged in sorted order.
  EXPECT_TRUE(lines.contains(R"(Stored trait states for app: enabled=["brief", "warm"], disabled=["formal"])"));
  // Incremented names are logged sorted, with repeats kept.
  EXPECT_TRUE(lines.contains(R"(Incremented trait usage counts for app: ["brief", "warm", "warm"])"));
  EXPECT_TRUE(lines.contains("Reset all overrides for app (including trait states and profession)"));
  EXPECT_TRUE(lines.contains("Cleared trait states for app"));
  // Counts survive resetOverrides: warm gets 2 and then 1, brief gets 1, and formal, never
  // incremented, has no entry.
  EXPECT_EQ(service->traitUsageCounts("app"), (std::map<QString, qint64>{{"brief", 1}, {"warm", 3}}));
  EXPECT_EQ(service->traitStates("app"), std::nullopt);
  EXPECT_EQ(service->professionId("app"), std::nullopt);
  // The reset cleared the overrides, and "app" has no built-in read fallback, so its read is
  // absent.
  EXPECT_EQ(service->readStrategy("app"), std::nullopt);
  EXPECT_EQ(service->writeStrategy("app"), std::nullopt);
}

TEST_F(BundleIDConfigurationServiceTest, UsageCountsStopAtTheTopOfTheRange) {
  // Seeds warm at the qint64 maximum and brief one below it.
  writeConfigFile(R"({"version": "1.3", "lastModified": "2025-03-01T09:30:00Z", "bundleIDs": {
      "app": {"bundleId": "app", "appName": "App", "dateDiscovered": "2025-01-01T00:00:00Z",
          "lastUsed": "2025-01-01T00:00:00Z", "traitUsageCounts": {"warm": 9223372036854775807,
          "brief": 9223372036854775806}}}})");
  auto service = makeService();
  // Increments saturate: warm stays at the maximum, and brief reaches it on the first increment
  // and stays there on the second. The new name starts at 1.
  service->incrementTraitUsageCounts({"warm", "brief", "brief", "new"}, "app");
  service->waitUntilIdle();
  constexpr qint64 top = std::numeric_limits<qint64>::max();
  const std::map<QString, qint64> expected{{"warm", top}, {"brief", top}, {"new", 1}};
  EXPECT_EQ(service->traitUsageCounts("app"), expected);
  const auto saved = BundleIDConfigurationFile::decode(readConfigFile());
  ASSERT_TRUE(saved.file) << saved.error.toStdString();
  // The saved file holds the maximum exactly, not a value rounded through a double.
  EXPECT_EQ(saved.file->bundleIDs.at("app").traitUsageCounts, expected);
}

TEST_F(BundleIDConfigurationServiceTest, OlderVersionIsUpgradedAndWrittenBackAtOnce) {
  // Version 1.2 is older than the current one.
  writeConfigFile(R"({"version": "1.2", "lastModified": "2024-05-01T00:00:00Z", "bundleIDs": {
      "org.gnome.TextEditor": {"bundleId": "org.gnome.TextEditor", "appName": "Text Editor",
          "dateDiscovered": "2024-01-01T00:00:00+02:00", "lastUsed": "2024-02-01T00:00:00Z",
          "writeStrategyOverride": "type_characters", "legacyMember": true}}})");
  auto service = makeService();
  // No call changes anything, yet after waiting the upgraded file is on disk, so loading an older
  // version queues a save by itself.
  service->waitUntilIdle();

  const QJsonObject json = configJson();
  EXPECT_EQ(json["version"], "1.3");
  // lastModified is the virtual clock at start, not the file's old stamp.
  EXPECT_EQ(json["lastModified"], "2026-01-01T00:00:00Z");
  const QJsonObject record = json["bundleIDs"].toObject()["org.gnome.TextEditor"].toObject();
  // The +02:00 discovery date is written in UTC two hours earlier, across the year boundary.
  EXPECT_EQ(record["dateDiscovered"], "2023-12-31T22:00:00Z");
  EXPECT_EQ(record["lastUsed"], "2024-02-01T00:00:00Z");
  EXPECT_EQ(record["writeStrategyOverride"], "type_characters");
  // Members the current format does not know are dropped on rewrite.
  EXPECT_FALSE(record.contains("legacyMember"));
  EXPECT_EQ(service->writeStrategy("org.gnome.TextEditor"), WriteStrategy::typeCharacters);
}

TEST_F(BundleIDConfigurationServiceTest, UnreadableFileIsMovedAsideNeverOverwritten) {
  // The aside name is the config path plus ".unreadable-" plus the clock's UTC time in compact
  // form.
  const QString asidePath = configPath() + ".unreadable-20260101T000000Z";
  struct Case {
    const char* name;
    QByteArray text;
    // When set, a file already sits at the aside name, so the service must use the "-2" name and
    // leave the earlier file as it was.
    bool asideNameTaken;
  };
  // For the current version, one record missing a member, with an unknown strategy string or with
  // an unwritable date makes the whole file unreadable. This differs from the lenient reading of
  // newer files.
  const Case cases[] = {
      {"record without lastUsed", kUnreadableFile, false},
      {"strategy from a newer build, same version",
       QByteArray(kUnreadableFile).replace(R"("clipboard_copy"})", R"("ocr"}, "lastUsed": "2025-01-01T00:00:00Z")"),
       false},
      {"not JSON, earlier aside file present", "{\"bundleIDs\": {", true},
      {"date whose UTC form cannot be written",
       R"({"version": "1.3", "lastModified": "2025-03-01T09:30:00Z", "bundleIDs": {
           "a": {"bundleId": "a", "appName": "A", "dateDiscovered": "2025-01-01T00:00:00Z",
                 "lastUsed": "2025-01-01T00:00:00Z"},
           "far": {"bundleId": "far", "appName": "Far", "dateDiscovered": "9999-12-31T23:59:59-01:00",
                   "lastUsed": "2025-01-01T00:00:00Z"},
           "b": {"bundleId": "b", "appName": "B", "dateDiscovered": "2025-01-01T00:00:00Z",
                 "lastUsed": "2025-01-01T00:00:00Z"}}})",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the Preferences folder so aside files from the previous case cannot collide with
    // this one.
    for (const QString& f : QDir(QFileInfo(configPath()).absolutePath()).entryList(QDir::Files)) {
      QFile::remove(QFileInfo(configPath()).absolutePath() + "/" + f);
    }
    writeConfigFile(c.text);
    if (c.asideNameTaken) {
      QFile earlier(asidePath);
      ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
      earlier.write("earlier");
    }
    StdoutCapture capture;
    auto service = makeService();
    service->waitUntilIdle();
    // Read after loading but before any change, to show that loading alone leaves the bad file in
    // place.
    const QByteArray untouched = readConfigFile();
    // The first save moves the unreadable file aside and then writes a fresh one.
    service->recordBundleUsage("org.gnome.Calculator", QString("Calculator"));
    service->waitUntilIdle();
    const QStringList lines = withPrefix(capture.lines());

    EXPECT_EQ(untouched, c.text) << "nothing written before the first save";
    ASSERT_FALSE(lines.isEmpty());
    // The load error is logged before anything else.
    EXPECT_TRUE(lines[0].startsWith("Error loading configuration: ")) << lines[0].toStdString();
    const QString movedTo = c.asideNameTaken ? asidePath + "-2" : asidePath;
    EXPECT_TRUE(lines.contains("Moved unreadable configuration aside to " + movedTo)) << lines.join("|").toStdString();
    QFile moved(movedTo);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), c.text);
    if (c.asideNameTaken) {
      QFile earlier(asidePath);
      ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
      EXPECT_EQ(earlier.readAll(), "earlier");
    }
    // Nothing from the unreadable file carries over; only the newly recorded app is saved.
    EXPECT_EQ(configJson()["bundleIDs"].toObject().keys(), QStringList{"org.gnome.Calculator"});
    // The fresh file passes strict decoding.
    EXPECT_TRUE(BundleIDConfigurationFile::decode(readConfigFile()).file) << "what is saved reads back";
  }
}

TEST_F(BundleIDConfigurationServiceTest, NewerVersionIsReadAsFarAsItDecodesAndNeverRewritten) {
  // Version 1.4 is newer, so the text editor record decodes with its unknown member ignored. The
  // record with "ocr" is dropped, and so is the unknown top-level member.
  const QByteArray newer = R"({"version": "1.4", "lastModified": "2025-03-01T09:30:00Z", "futureTopLevel": 1,
    "bundleIDs": {
      "org.gnome.TextEditor": {"bundleId": "org.gnome.TextEditor", "appName": "Text Editor",
          "dateDiscovered": "2025-01-01T00:00:00Z", "lastUsed": "2025-01-01T00:00:00Z",
          "readStrategyOverride": "clipboard_copy", "futureMember": "x"},
      "org.gnome.Calculator": {"bundleId": "org.gnome.Calculator", "appName": "Calculator",
          "dateDiscovered": "2025-01-01T00:00:00Z", "lastUsed": "2025-01-01T00:00:00Z",
          "readStrategyOverride": "ocr"}}})";
  writeConfigFile(newer);
  StdoutCapture capture;
  auto service = makeService();
  service->recordBundleUsage("org.gnome.Maps", QString("Maps"));
  service->setWriteStrategy(WriteStrategy::axSmart, "org.gnome.TextEditor");
  // Removing an unknown key saves in other states; here it must not write either.
  service->removeConfiguration("nothing");
  // An import would live only until quit: it is refused, with the reason.
  EXPECT_FALSE(service->importConfigurationJSON(
      R"({"version": "1.3", "lastModified": "2025-03-01T09:30:00Z", "bundleIDs": {
          "org.gnome.Weather": {"bundleId": "org.gnome.Weather", "appName": "Weather",
              "dateDiscovered": "2025-01-01T00:00:00Z", "lastUsed": "2025-01-01T00:00:00Z"}}})"));
  service->waitUntilIdle();
  const QStringList lines = withPrefix(capture.lines());

  // The newer file stays byte for byte, and no aside file appears next to it.
  EXPECT_EQ(readConfigFile(), newer);
  EXPECT_EQ(QDir(QFileInfo(configPath()).absolutePath()).entryList(QDir::Files).size(), 1);
  EXPECT_EQ(service->readStrategy("org.gnome.TextEditor"), ReadStrategy::clipboardCopy);
  EXPECT_EQ(service->writeStrategy("org.gnome.TextEditor"), WriteStrategy::axSmart) << "changes live in memory";
  // Two records, the text editor and the newly recorded app; the refused import added nothing.
  EXPECT_EQ(service->allConfigurations().size(), 2u) << "the import changed nothing";
  EXPECT_TRUE(lines.filter("Saved configuration").isEmpty());
  EXPECT_TRUE(
      lines.contains("Not importing configuration: the file was written by a newer version and is never changed"));
  // Three log lines mention the newer version, one of them the import refusal checked above.
  EXPECT_EQ(lines.filter("newer").size(), 3) << lines.join("|").toStdString();
}

TEST_F(BundleIDConfigurationServiceTest, ImportMergesWithoutTouchingLocalChoices) {
  auto service = makeService();
  // The local records are made before the clock advances, so their lastUsed is the start time.
  service->recordBundleUsage("known.later", QString("Local Later"));
  service->storeTraitStates(std::map<QString, bool>{{"warm", true}}, "known.later");
  service->recordBundleUsage("known.earlier", QString("Local Earlier"));
  service->recordBundleUsage("local.only", QString("Local Only"));
  const auto localLater = service->allConfigurations();

  // A non-object bundleIDs and an empty text are both refused.
  EXPECT_FALSE(service->importConfigurationJSON("{\"bundleIDs\": 3}"));
  EXPECT_FALSE(service->importConfigurationJSON(""));
  // A date that could not be written back is a bad date like any other.
  EXPECT_FALSE(service->importConfigurationJSON(R"({"version": "1.3", "lastModified": "2020-01-01T00:00:00Z",
      "bundleIDs": {"known.later": {"bundleId": "known.later", "appName": "Far", "dateDiscovered":
          "2020-01-01T00:00:00Z", "lastUsed": "9999-12-31T23:59:59-01:00"}}})"));

  // Version 0.1 is older than current and is still accepted for import. The last record's own
  // bundleId differs from its key.
  const QString text = R"({"version": "0.1", "lastModified": "2020-01-01T00:00:00Z", "bundleIDs": {
      "known.later": {"bundleId": "known.later", "appName": "Imported Later", "dateDiscovered": "2020-01-01T00:00:00Z",
          "lastUsed": "2030-01-01T00:00:00Z", "readStrategyOverride": "clipboard_copy", "professionId": "legal"},
      "known.earlier": {"bundleId": "known.earlier", "appName": "Imported Earlier",
          "dateDiscovered": "2020-01-01T00:00:00Z", "lastUsed": "2020-01-01T00:00:00Z"},
      "new.app": {"bundleId": "something.else", "appName": "New App", "dateDiscovered": "2020-01-01T00:00:00Z",
          "lastUsed": "2020-06-01T00:00:00Z", "writeStrategyOverride": "type_characters",
          "traitUsageCounts": {"warm": 4}}}})";
  // The import happens 10 s in, so the saved lastModified ends in 00:00:10.
  platform.scheduler.advance(std::chrono::seconds(10));
  ASSERT_TRUE(service->importConfigurationJSON(text));
  service->waitUntilIdle();

  std::map<QString, BundleIDConfiguration> byKey;
  for (const auto& r : service->allConfigurations()) byKey[r.bundleId] = r;
  ASSERT_EQ(byKey.size(), 4u);
  // For a known key, the imported name replaces the local one and lastUsed becomes the later of
  // the two. The discovery date, strategies, trait states and profession stay local, so the
  // imported profession and read strategy are ignored.
  const auto& later = byKey["known.later"];
  EXPECT_EQ(later.appName, "Imported Later");
  EXPECT_EQ(later.lastUsed, utc("2030-01-01T00:00:00Z"));
  EXPECT_EQ(later.dateDiscovered, utc("2026-01-01T00:00:00Z"));
  EXPECT_EQ(later.readStrategyOverride, ReadStrategy::axWithClipboardFallback);
  EXPECT_EQ(later.professionId, std::nullopt);
  EXPECT_EQ(later.traitStates, (std::map<QString, bool>{{"warm", true}}));
  EXPECT_EQ(byKey["known.earlier"].appName, "Imported Earlier");
  // The imported lastUsed is earlier than the local one, so the local value stays, while the name
  // is still replaced.
  EXPECT_EQ(byKey["known.earlier"].lastUsed, utc("2026-01-01T00:00:00Z"));
  EXPECT_EQ(byKey["local.only"].appName, "Local Only");
  // An unknown key is added under its map key with its imported members, even though its own
  // bundleId member names something else.
  const auto& added = byKey["new.app"];
  EXPECT_EQ(added.appName, "New App");
  EXPECT_EQ(added.writeStrategyOverride, WriteStrategy::typeCharacters);
  EXPECT_EQ(added.traitUsageCounts, (std::map<QString, qint64>{{"warm", 4}}));
  // The merged result is saved at the current version.
  EXPECT_EQ(configJson()["version"], "1.3");
  EXPECT_EQ(configJson()["lastModified"], "2026-01-01T00:00:10Z");

  // The imported record is stored under its key and can be edited and removed by it.
  service->setReadStrategy(ReadStrategy::axSmartRead, "new.app");
  EXPECT_EQ(service->readStrategy("new.app"), ReadStrategy::axSmartRead);
  service->removeConfiguration("new.app");
  EXPECT_EQ(service->allConfigurations().size(), 3u);
}

TEST_F(BundleIDConfigurationServiceTest, RemovingAnUnknownKeyStillStampsAndSaves) {
  auto service = makeService();
  service->recordBundleUsage("app", QString("App"));
  service->waitUntilIdle();
  platform.scheduler.advance(std::chrono::seconds(30));
  // Removing a key with no record still restamps lastModified and saves.
  service->removeConfiguration("not.there");
  service->waitUntilIdle();
  EXPECT_EQ(configJson()["lastModified"], "2026-01-01T00:00:30Z");
  EXPECT_EQ(configJson()["bundleIDs"].toObject().keys(), QStringList{"app"});
}

TEST_F(BundleIDConfigurationServiceTest, ReadsRunConcurrentlyWithWritesAndSeeEarlierWrites) {
  auto service = makeService();
  constexpr int kWrites = 60;
  constexpr int kReaders = 4;
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    // Each reader keeps taking snapshots and checking them while the main thread writes.
    readers.emplace_back([&] {
      size_t lastCount = 0;
      while (!done.load()) {
        const auto all = service->allConfigurations();
        // Records only ever appear, and each appears whole.
        if (all.size() < lastCount) ++badReads;
        lastCount = all.size();
        for (const auto& record : all) {
          // Recording gives every record a read strategy, and its name must match the number in
          // its key, so a half-built record would be counted.
          if (!record.readStrategyOverride || record.appName != "App " + record.bundleId.mid(4)) ++badReads;
        }
        (void)service->readStrategy("app.0");
        std::this_thread::yield();
      }
    });
  }
  for (int i = 0; i < kWrites; ++i) {
    const QString key = QStringLiteral("app.%1").arg(i);
    service->recordBundleUsage(key, "App " + QString::number(i));
    // i % 5 cycles through all five read strategies, none of them empty.
    const auto strategy = zq::allReadStrategies()[i % 5];
    service->setReadStrategy(strategy, key);
    // A read right after a write on the same thread sees it.
    if (service->readStrategy(key) != strategy) ++badReads;
  }
  done = true;
  for (auto& t : readers) t.join();
  // Waits after joining so the last save has finished before the reload below.
  service->waitUntilIdle();
  EXPECT_EQ(badReads.load(), 0);

  const auto inMemory = service->allConfigurations();
  EXPECT_EQ(inMemory.size(), size_t(kWrites));
  service.reset();
  // A fresh service loads exactly the in-memory records, so no write is lost behind an earlier
  // save.
  EXPECT_EQ(makeService()->allConfigurations(), inMemory) << "the last save holds every write";
}

TEST_F(BundleIDConfigurationServiceTest, MigrationWritesBuiltInRowsBackDatedAndIsSkippedNextStart) {
  auto service = makeService();
  // This key is known before the migration runs.
  service->recordBundleUsage("com.apple.Safari", QString("Safari"));
  // The 1 s advance makes the migration's save stamp end in 00:00:01.
  platform.scheduler.advance(std::chrono::seconds(1));
  StdoutCapture capture;
  // Returns true because the preferences flag is not yet set.
  EXPECT_TRUE(service->runStartupMigrationIfNeeded()) << "no flag yet";
  service->waitUntilIdle();
  const QStringList lines = capture.lines();

  const QDateTime now = platform.scheduler.wallNow();
  // Migrated records are back-dated 31,536,000 s, which is 365 days, from the current clock.
  const QDateTime yearAgo = now.addSecs(-31'536'000);
  const auto& table = BundleIDConfigurationService::defaultStrategies();
  // The built-in table has 19 rows, each with a main identifier and zero or more Linux
  // identifiers.
  ASSERT_EQ(table.size(), 19u);
  int linuxIds = 0;
  QStringList expectedOrder;
  for (const auto& row : table) {
    linuxIds += int(row.linuxBundleIds.size());
    if (row.bundleId != "com.apple.Safari") expectedOrder << row.bundleId;
    // Each main and Linux identifier gets its own record with the row's strategies and no traits
    // or profession, except the key that was already known.
    for (const QString& id : QStringList{row.bundleId} + row.linuxBundleIds) {
      SCOPED_TRACE(id.toStdString());
      if (id == "com.apple.Safari") continue;
      const auto records = service->allConfigurations();
      const auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.bundleId == id; });
      ASSERT_NE(it, records.end());
      EXPECT_EQ(it->dateDiscovered, yearAgo);
      EXPECT_EQ(it->lastUsed, yearAgo);
      EXPECT_EQ(it->readStrategyOverride, row.readStrategy);
      EXPECT_EQ(it->writeStrategyOverride, row.writeStrategy);
      EXPECT_FALSE(it->traitStates || it->traitUsageCounts || it->professionId);
    }
  }
  // One record per main and Linux identifier; the already-known key makes up its row's count
  // through its existing record.
  EXPECT_EQ(service->allConfigurations().size(), 19u + size_t(linuxIds));
  // The existing record is not overwritten and keeps the defaults it got from recording usage.
  EXPECT_EQ(service->readStrategy("com.apple.Safari"), ReadStrategy::axWithClipboardFallback) << "known: untouched";
  EXPECT_EQ(service->writeStrategy("com.apple.Safari"), WriteStrategy::plainPaste);
  EXPECT_EQ(service->readStrategy("code"), ReadStrategy::clipboardWithAXFallback) << "Linux identifier of the editor";
  EXPECT_EQ(configJson()["lastModified"], "2026-01-01T00:00:01Z");
  EXPECT_EQ(platform.preferences.boolValue(BundleIDConfigurationService::kMigrationCompletedKey), true);

  // Only main identifiers are compared for order; lines naming other identifiers are filtered out
  // below.
  const QStringList migrated = withPrefix(lines).filter("Migrated hardcoded strategy: ");
  QStringList listedOrder;
  for (const QString& line : migrated) {
    // The identifier is the fourth space-separated word of "Migrated hardcoded strategy: <id> ->
    // ...".
    const QString id = line.section(' ', 3, 3);
    if (std::any_of(table.begin(), table.end(), [&](const auto& row) { return row.bundleId == id; })) listedOrder << id;
  }
  EXPECT_EQ(listedOrder, expectedOrder);
  // The banner carries a shorter prefix, so it is checked in the raw lines.
  EXPECT_EQ(lines.first(), "[ZQ-Mac] Performing bundleID migration");
  // A row with neither strategy logs "none"; a row with one lists only that side.
  EXPECT_TRUE(migrated.contains("Migrated hardcoded strategy: com.apple.iWork.Pages -> none"));
  EXPECT_TRUE(migrated.contains(
      "Migrated hardcoded strategy: org.libreoffice.script -> read=clipboard_with_ax_fallback, write=type_characters"));
  EXPECT_TRUE(migrated.contains("Migrated hardcoded strategy: com.microsoft.Excel -> write=plain_paste"));
  // The already-known key is skipped without any log line.
  EXPECT_FALSE(withPrefix(lines).join("\n").contains("com.apple.Safari"));
  // The last identifier component "id" gives "Id".
  EXPECT_EQ(service->appName("notion.id"), "Id");
  EXPECT_EQ(service->appName("com.apple.iWork.Pages"), "Pages");

  // Next start: flag set and records present, so nothing runs, nothing is written.
  service.reset();
  const QByteArray fileAfterFirstStart = readConfigFile();
  platform.scheduler.advance(std::chrono::hours(1));
  StdoutCapture secondCapture;
  auto restarted = makeService();
  // The flag is set and records exist, so the start-up migration does not run.
  EXPECT_FALSE(restarted->runStartupMigrationIfNeeded());
  restarted->migrateHardcodedStrategies();  // running it again by hand fills nothing in either
  restarted->waitUntilIdle();
  const QStringList secondLines = withPrefix(secondCapture.lines());
  // The only output is the load line with 19 plus the Linux count of entries, so neither call
  // saved.
  EXPECT_EQ(secondLines, QStringList{"Loaded configuration with " + QString::number(19 + linuxIds) + " entries"});
  EXPECT_EQ(readConfigFile(), fileAfterFirstStart);

  // With the flag set but the configuration gone, the start-up migration runs again.
  restarted.reset();
  QFile::remove(configPath());
  auto emptied = makeService();
  // The flag alone does not stop it: with no records loaded the migration runs again and refills
  // the table.
  EXPECT_TRUE(emptied->runStartupMigrationIfNeeded());
  EXPECT_EQ(emptied->allConfigurations().size(), 19u + size_t(linuxIds));
  EXPECT_EQ(platform.preferences.boolValue(BundleIDConfigurationService::kMigrationCompletedKey), true);
}

TEST_F(BundleIDConfigurationServiceTest, NamesAndDisplayNames) {
  auto service = makeService();
  struct NameCase {
    QString id;
    QString expected;
  };
  // Hyphens become spaces and each piece is capitalised with the rest in lower case, so
  // "MY-big--APP" gives "My Big  App", with two spaces from the empty piece. As the cases show,
  // "..." and the empty string come back unchanged.
  for (const auto& c : std::vector<NameCase>{{"com.example.writer-pro", "Writer Pro"},
                                             {"...", "..."},
                                             {"", ""},
                                             {"com.example.MY-big--APP", "My Big  App"},
                                             {"google-chrome", "Google Chrome"}}) {
    EXPECT_EQ(service->appName(c.id), c.expected) << c.id.toStdString();
  }
  // A lookup result takes precedence; where the lookup returns nullopt, the derived name is used.
  service->setAppNameLookup([](const QString& id) -> std::optional<QString> {
    if (id == "org.gnome.TextEditor") return QString("Text Editor");
    return std::nullopt;
  });
  EXPECT_EQ(service->appName("org.gnome.TextEditor"), "Text Editor");
  EXPECT_EQ(service->appName("org.gnome.Maps"), "Maps");

  using S = std::optional<QString>;
  struct DisplayCase {
    S key;
    S name;
    S expected;
  };
  // A bracketed suffix naming a Google Docs host, even with a subdomain and a path, adds "(Google
  // Docs)", and one without a closing bracket adds nothing. A missing key gives the name alone,
  // and a missing name gives no display name.
  for (const auto& c : std::vector<DisplayCase>{
           {kEditorKey, "Firefox", "Firefox (Google Docs)"},
           {"firefox-esr[sub.docs.google.com/x]", "Firefox", "Firefox (Google Docs)"},
           {"firefox-esr[a[b]]c]", "Firefox", "Firefox (a[bc)"},
           {"firefox-esr[example.org", "Firefox", "Firefox"},
           {"org.gnome.TextEditor", "Text Editor", "Text Editor"},
           {std::nullopt, "Name", "Name"},
           {kEditorKey, std::nullopt, std::nullopt},
       }) {
    EXPECT_EQ(BundleIDConfigurationService::displayName(c.key, c.name), c.expected)
        << c.key.value_or("-").toStdString();
  }

  service->recordBundleUsage("a", QString("alpha"));
  service->recordBundleUsage("b", QString("Zed"));
  service->recordBundleUsage("c", QString::fromUtf8("e\u0301cole"));  // decomposed é
  service->recordBundleUsage("d", QString::fromUtf8("\u00e9a"));      // composed é
  QStringList order;
  for (const auto& r : service->allConfigurations()) order << r.bundleId;
  // Records list by name with upper case before lower case. The composed and decomposed é are
  // treated as the same letter, so "éa" sorts before "école".
  EXPECT_EQ(order, (QStringList{"b", "a", "d", "c"}));
}

}  // namespace
