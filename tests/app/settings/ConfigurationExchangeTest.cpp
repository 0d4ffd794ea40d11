/*
 * Tests importing and exporting the strategy configuration as a JSON file through the management
 * window, with the file chooser's answers queued on the fixture. ExchangeFixture opens a two-entry
 * store, has the store write its own file and waits for it, then builds the window. importFrom and
 * exportTo queue a path as the chooser's next answer, start the action and run the scheduler until
 * idle. Failure tests compare the configuration file's bytes before and after, read the message
 * box and the logged line, and check that the window still has two rows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <cerrno>
#include <cstring>
#include <functional>

#include "app/settings/BundleIDManagementWindow.h"
#include "app/settings/ConfigurationFileExchange.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/OwnerPermissions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StdoutCapture.h"

namespace zq::settingstest {
namespace {

using testsupport::StdoutCapture;

struct ExchangeFixture : SettingsFixture {
  QTemporaryDir files;
  std::unique_ptr<BundleIDManagementWindow> window;

  ExchangeFixture() {
    BundleIDConfiguration mail = record("org.gnome.Evolution", "Evolution", 1, 8);
    mail.readStrategyOverride = ReadStrategy::clipboardCopy;
    // Two entries, one with a read override, so an import can visibly restore an override.
    open({record("org.gnome.TextEditor", "Text Editor", 2, 9), mail});
    // The file as the store itself writes it.
    store->recordBundleUsage("org.gnome.TextEditor");
    // Waiting makes the configuration file exist on disk before any test reads its bytes as the
    // baseline.
    store->waitUntilIdle();
    window = std::make_unique<BundleIDManagementWindow>(services(), chooser);
    platform.scheduler.runPending();
  }

  QString file(const QString& name) const { return files.filePath(name); }
  void write(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  void importFrom(const QString& path) {
    // The chooser hands out queued answers in order; the import takes this path as the chosen
    // file.
    chooser.answers.push_back(path);
    window->startImport();
    // The file read is awaited before the scheduler drains, so the work that follows the read is
    // already queued when runUntilIdle runs.
    window->waitUntilImportRead();
    platform.scheduler.runUntilIdle();
  }
  void exportTo(const QString& path) {
    chooser.answers.push_back(path);
    window->startExport();
    platform.scheduler.runUntilIdle();
  }
};

TEST(ConfigurationExchange, ExportThenImportBringsBackARemovedEntry) {
  ExchangeFixture f;
  StdoutCapture out;
  f.exportTo(f.file("saved.json"));
  EXPECT_EQ(out.lines(), QStringList{"Export successful"});
  // The export proposes this file name to the chooser.
  EXPECT_EQ(f.chooser.proposedNames, std::vector<QString>{"zenquill-bundleid-config"});
  EXPECT_EQ(f.window->openMessage(), nullptr);

  // Removing Evolution and importing the earlier export brings it back, override included.
  f.window->viewModel().removeConfiguration("org.gnome.Evolution");
  f.platform.scheduler.runPending();
  ASSERT_EQ(f.window->rows().size(), 1u);
  f.importFrom(f.file("saved.json"));
  EXPECT_EQ(f.window->rows().size(), 2u);
  EXPECT_EQ(f.store->readStrategy("org.gnome.Evolution"), ReadStrategy::clipboardCopy);
  EXPECT_EQ(f.window->openMessage(), nullptr);
}

TEST(ConfigurationExchange, BadImportsSayWhyAndLeaveTheConfigurationFileAlone) {
  const QByteArray valid = [] {
    BundleIDConfigurationFile file = BundleIDConfigurationFile::empty(day(1));
    file.bundleIDs.emplace("org.new.App", record("org.new.App", "New", 1, 1));
    return file.toJson();
  }();
  QByteArray oneBad = valid;
  oneBad.replace("\"bundleIDs\": {", "\"bundleIDs\": {\"org.bad.App\": {\"appName\": 5},");
  struct Case {
    const char* name;
    std::optional<QByteArray> bytes;  // none: the file is gone by the time it is read
    QString reason;
  };
  const Case cases[] = {
      {"not JSON", QByteArray("this is not json"), "not a configuration file"},
      {"JSON array", QByteArray("[1, 2, 3]"), "not a configuration file"},
      {"empty object", QByteArray("{}"), "missing member \"bundleIDs\""},
      {"one bad record", oneBad, "record \"org.bad.App\""},
      {"invalid UTF-8", QByteArray("{\"bundleIDs\": \"\xff\xfe\"}"), "not UTF-8"},
      {"empty", QByteArray(), "empty"},
      {"deleted after choosing", std::nullopt, "No such file"},
      {"oversize", QByteArray(ConfigurationFileExchange::kMaxImportBytes + 1, ' '), "larger than 4 MB"},
  };
  ASSERT_NE(oneBad, valid);
  for (const Case& c : cases) {
    ExchangeFixture f;
    const QByteArray before = f.configBytes();
    ASSERT_FALSE(before.isEmpty());
    const QString path = f.file("incoming.json");
    // With no bytes, no file is written, so the chosen path does not exist when the import reads
    // it.
    if (c.bytes) f.write(path, *c.bytes);
    StdoutCapture out;
    f.importFrom(path);
    QMessageBox* message = f.window->openMessage();
    ASSERT_NE(message, nullptr) << c.name;
    EXPECT_EQ(message->text(), "“incoming.json” could not be imported.") << c.name;
    EXPECT_TRUE(message->informativeText().contains(c.reason))
        << c.name << ": " << message->informativeText().toStdString();
    EXPECT_EQ(out.lines().filter("Failed to import configuration: ").size(), 1) << c.name;
    EXPECT_EQ(f.configBytes(), before) << c.name;
    EXPECT_EQ(f.window->rows().size(), 2u) << c.name;
  }
}

// A named pipe (or a device) chosen as the file to import: nothing waits on it, the person is told.
TEST(ConfigurationExchange, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
  ExchangeFixture f;
  const QByteArray before = f.configBytes();
  const QString path = f.file("incoming.json");
  // A reader opening a named pipe would wait for a writer, so the import has to refuse it without
  // waiting.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  StdoutCapture out;
  f.importFrom(path);
  ASSERT_NE(f.window->openMessage(), nullptr);
  EXPECT_TRUE(f.window->openMessage()->informativeText().contains("not a regular file"))
      << f.window->openMessage()->informativeText().toStdString();
  QCoreApplication::processEvents();
  EXPECT_FALSE(testsupport::Screenshots::save(*f.window->openMessage(), "settings-import-named-pipe").isEmpty());
  EXPECT_EQ(out.lines().filter("Failed to import configuration: ").size(), 1);
  EXPECT_EQ(f.configBytes(), before);
}

// The import is a success only once the merged configuration is on disk; when it cannot be saved
// the person is told, and the window and the store stay as they were on disk.
TEST(ConfigurationExchange, AnImportThatCannotBeSavedIsReportedAndNotShown) {
  const QByteArray incoming = [] {
    BundleIDConfigurationFile file = BundleIDConfigurationFile::empty(day(1));
    file.bundleIDs.emplace("org.new.App", record("org.new.App", "New", 1, 1));
    return file.toJson();
  }();
  // What a read-only folder not ours or a full disk does to the save: the new file never takes
  // the old one's place. (A read-only folder of the person's own is made writable by the store.)
  {
    ExchangeFixture f;
    const QString path = f.file("incoming.json");
    f.write(path, incoming);
    // With the configuration file replaced by a non-empty folder at its path, the new file cannot
    // take the old one's place.
    QFile::remove(f.configPath());
    ASSERT_TRUE(QDir().mkpath(f.configPath() + "/occupied"));
    StdoutCapture out;
    f.importFrom(path);

    ASSERT_NE(f.window->openMessage(), nullptr);
    EXPECT_EQ(f.window->openMessage()->text(), "“incoming.json” could not be imported.");
    EXPECT_TRUE(f.window->openMessage()->informativeText().contains("could not be saved"))
        << f.window->openMessage()->informativeText().toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::Screenshots::save(*f.window->openMessage(), "settings-import-not-saved").isEmpty());
    EXPECT_EQ(out.lines().filter("Failed to import configuration: ").size(), 1) << out.text().toStdString();
    EXPECT_EQ(f.window->rows().size(), 2u);
    EXPECT_EQ(f.store->allConfigurations().size(), 2u) << "the store holds only what is on disk";
    EXPECT_FALSE(f.configBytes().contains("org.new.App"));
  }
  // A write the system refuses part-way (a full disk): the message gives the system's reason, and
  // neither the configuration file nor an exported file is left cut short.
  {
    ExchangeFixture f;
    const QString path = f.file("incoming.json");
    f.write(path, incoming);
    const QByteArray before = f.configBytes();
    // The system's text for EFBIG, which the message has to contain.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    {
      // The limit is half the file's current size, so writing the merged file fails part-way; the
      // scope lifts the limit before the checks read and write files.
      const testsupport::FileSizeLimit limit(before.size() / 2);
      f.importFrom(path);
    }
    ASSERT_NE(f.window->openMessage(), nullptr);
    EXPECT_TRUE(f.window->openMessage()->informativeText().contains(reason))
        << f.window->openMessage()->informativeText().toStdString();
    EXPECT_EQ(f.configBytes(), before);
    // Closing the import's message lets the next openMessage be the export's.
    f.window->openMessage()->close();
    QCoreApplication::processEvents();

    const QString exported = f.file("exported.json");
    // An earlier file at the export path must come through a failed export unchanged.
    f.write(exported, "earlier export");
    {
      const testsupport::FileSizeLimit limit(before.size() / 2);
      f.exportTo(exported);
    }
    ASSERT_NE(f.window->openMessage(), nullptr);
    EXPECT_TRUE(f.window->openMessage()->informativeText().contains(reason))
        << f.window->openMessage()->informativeText().toStdString();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "earlier export");
  }
}

// Read back from disk: a successful import is in the file.
TEST(ConfigurationExchange, ASuccessfulImportIsOnDisk) {
  ExchangeFixture f;
  const QString path = f.file("incoming.json");
  BundleIDConfigurationFile file = BundleIDConfigurationFile::empty(day(1));
  file.bundleIDs.emplace("org.new.App", record("org.new.App", "New", 1, 1));
  f.write(path, file.toJson());
  f.importFrom(path);
  EXPECT_EQ(f.window->openMessage(), nullptr);
  EXPECT_EQ(f.window->rows().size(), 3u);
  // decode gives an empty file when the bytes do not parse, which the assertion rules out.
  const auto onDisk = BundleIDConfigurationFile::decode(f.configBytes());
  ASSERT_TRUE(onDisk.file);
  EXPECT_EQ(onDisk.file->bundleIDs.size(), 3u);
  EXPECT_TRUE(onDisk.file->bundleIDs.count("org.new.App"));
}

TEST(ConfigurationExchange, ExportIntoAReadOnlyFolderLeavesNoFile) {
  testsupport::OwnerPermissions permissions;
  // When permission bits do not bind, the read-only folder could not make the export fail.
  if (!permissions.enforced()) GTEST_SKIP() << "permission bits cannot bind here";
  ExchangeFixture f;
  const QString folder = f.file("locked");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
  StdoutCapture out;
  f.exportTo(folder + "/saved.json");
  // Permissions come back before any ASSERT can return early, so the temporary folder can still be
  // removed.
  chmod(QFile::encodeName(folder).constData(), 0755);
  // Not even a partly written or temporary file is left in the folder.
  EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
  ASSERT_EQ(out.lines().size(), 1);
  EXPECT_TRUE(out.lines().first().startsWith("Export failed: "));
  ASSERT_NE(f.window->openMessage(), nullptr);
  EXPECT_EQ(f.window->openMessage()->text(), "The configuration could not be saved as “saved.json”.");
}

TEST(ConfigurationExchange, NoTextToExportWritesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("saved.json");
  // With no text to export, the call fails without creating the file.
  const ConfigurationFileExchange::Outcome outcome = ConfigurationFileExchange::exportTo(path, std::nullopt);
  EXPECT_FALSE(outcome.ok());
  EXPECT_FALSE(QFile::exists(path));
}

TEST(ConfigurationExchange, CancellingEitherDialogDoesNothing) {
  ExchangeFixture f;
  const QByteArray before = f.configBytes();
  StdoutCapture out;
  // No chooser answers are queued, so both dialogs come back without a path and nothing is read,
  // written or logged.
  f.window->startImport();
  f.window->startExport();
  f.platform.scheduler.runUntilIdle();
  EXPECT_TRUE(out.lines().isEmpty());
  EXPECT_EQ(f.window->openMessage(), nullptr);
  EXPECT_EQ(f.configBytes(), before);
}

}  // namespace
}  // namespace zq::settingstest
