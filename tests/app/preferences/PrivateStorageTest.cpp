// Zenquill's folders and files are the owner's alone, whatever umask the session runs with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/preferences/BundleIDConfigurationService.h"
#include "app/preferences/LocalRewriteStore.h"
#include "platform/foundation/FilePreferences.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempHome.h"

namespace zq {
namespace {

using platform::Paths;

// The usual desktop umask, for the lifetime of this object.
class Umask022 {
 public:
  // umask returns the previous mask, so saved_ holds the session's own value and the destructor
  // restores it even when a failed assertion ends the test early.
  Umask022() : saved_(::umask(022)) {}
  ~Umask022() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// Uses lstat, so a symbolic link reports its own mode rather than its target's. The 0777 mask
// drops the file-type bits, so a folder with st_mode 040700 gives 0700. If the call fails, the
// expectation records it and the zeroed struct yields 0.
mode_t modeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info.st_mode & 0777;
}

// Sets 0755 or 0644 explicitly after creating the path, so the starting modes don't depend on the
// umask. An ASSERT here leaves only this helper, not the calling test.
void makeOpen(const QString& path, bool folder) {
  if (folder) {
    ASSERT_TRUE(QDir().mkpath(path));
    ::chmod(QFile::encodeName(path).constData(), 0755);
  } else {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
  }
}

// Under umask 022, plainly created folders would come out 0755 and files 0644, so each check below
// fails unless the stores narrow the modes themselves.
TEST(PrivateStorage, StoresMakeOwnerOnlyFoldersAndFilesUnderUmask022) {
  Umask022 umask;
  testsupport::TempHome home;
  platform::testing::TestPlatform tp;

  platform::FilePreferences preferences(Paths::preferencesFile());
  preferences.setBool("hasSeenOnboarding", true);
  // Waiting until idle before any mode is read lets the configuration file written after
  // recordBundleUsage reach the disk.
  BundleIDConfigurationService configuration(tp.scheduler, tp.notifications, preferences, Paths::bundleIDConfigFile());
  configuration.recordBundleUsage("org.gnome.TextEditor", QString("Text Editor"));
  configuration.waitUntilIdle();
  LocalRewriteStore history(tp.scheduler, Paths::rewritesDatabase(), platform::SerialQueue::Mode::Inline);
  history.logRewrite(QString("org.gnome.TextEditor"), "u", "original", "rewrite", std::nullopt, std::nullopt,
                     std::nullopt, false);

  // Checked while the database is open, so its write-ahead log and shared index exist.
  const QString database = Paths::rewritesDatabase();
  // Covers the home folders as well as the program's own folders.
  for (const QString& folder : {Paths::configDir(), Paths::dataDir(), Paths::configHome(), Paths::dataHome()}) {
    EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
  }
  for (const QString& file :
       {Paths::preferencesFile(), Paths::bundleIDConfigFile(), database, database + "-wal", database + "-shm"}) {
    // The existence check comes first, so a file that was never made fails plainly instead of
    // reading as mode 0.
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
  }
  // Later saves keep it that way.
  preferences.setBool("hasSeenOnboarding", false);
  configuration.recordBundleUsage("org.gnome.Calculator", QString("Calculator"));
  configuration.waitUntilIdle();
  EXPECT_EQ(modeOf(Paths::preferencesFile()), 0600u);
  EXPECT_EQ(modeOf(Paths::bundleIDConfigFile()), 0600u);
}

TEST(PrivateStorage, StartTightensWhatAnEarlierBuildLeftOpen) {
  Umask022 umask;
  testsupport::TempHome home;
  makeOpen(Paths::configDir(), true);
  makeOpen(Paths::dataDir(), true);
  makeOpen(Paths::preferencesFile(), false);
  // This sibling file belongs to no store, so tightening has to reach every file in the folder,
  // not only the known names.
  makeOpen(Paths::preferencesFile() + ".corrupt", false);
  makeOpen(Paths::rewritesDatabase(), false);
  makeOpen(Paths::rewritesDatabase() + "-wal", false);
  const QString elsewhere = home.path() + "/elsewhere.txt";
  makeOpen(elsewhere, false);
  // A link inside the data folder points out to a file left at 0644, which must not change.
  ASSERT_TRUE(QFile::link(elsewhere, Paths::dataDir() + "/link"));

  // The state folder was never made, so it stands for a folder that doesn't exist.
  platform::PrivateFiles::tightenExisting({Paths::configDir(), Paths::dataDir(), Paths::stateDir()});

  EXPECT_EQ(modeOf(Paths::configDir()), 0700u);
  EXPECT_EQ(modeOf(Paths::dataDir()), 0700u);
  for (const QString& file : {Paths::preferencesFile(), Paths::preferencesFile() + ".corrupt",
                              Paths::rewritesDatabase(), Paths::rewritesDatabase() + "-wal"}) {
    EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
  }
  EXPECT_EQ(modeOf(elsewhere), 0644u) << "a link is not followed out of the folder";
  EXPECT_FALSE(QFileInfo::exists(Paths::stateDir())) << "a missing folder is not made";
}

// A write the system refuses tells why, in the system's words, wherever the person reads it: the
// import's message, the saved file's log line, the history repair's copy kept aside.
TEST(PrivateStorage, AWriteTheSystemRefusesTellsTheSystemsReason) {
  testsupport::TempHome home;
  platform::testing::TestPlatform tp;
  // The system's own wording for EFBIG. The test expects each refused write below to report
  // exactly this text.
  const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
  const QByteArray before = "{}";
  const QString path = home.path() + "/saved.json";
  ASSERT_FALSE(platform::PrivateFiles::saveAtomically(path, before).has_value());
  const QString source = home.path() + "/source";
  // This source is 4096 bytes, well over the 64-byte limit set below, so copying it must fail.
  ASSERT_FALSE(platform::PrivateFiles::saveAtomically(source, QByteArray(4096, 'x')).has_value());

  platform::FilePreferences preferences(Paths::preferencesFile());
  BundleIDConfigurationService configuration(tp.scheduler, tp.notifications, preferences, Paths::bundleIDConfigFile());
  configuration.waitUntilIdle();
  const QString imported = R"({"version": "0.1", "lastModified": "2020-01-01T00:00:00Z", "bundleIDs": {
      "new.app": {"bundleId": "new.app", "appName": "New App", "dateDiscovered": "2020-01-01T00:00:00Z",
          "lastUsed": "2020-06-01T00:00:00Z"}}})";

  std::optional<QString> saveError;
  std::optional<QString> copyError;
  QString importError;
  bool importedOk = true;
  {
    // The limit lives only in this scope, so the checks that read files back afterwards run
    // without it.
    const testsupport::FileSizeLimit limit(64);
    // This save writes 1024 bytes under the limit, so it must fail and leave the earlier "{}" in
    // place.
    saveError = platform::PrivateFiles::saveAtomically(path, QByteArray(1024, 'y'));
    copyError = platform::PrivateFiles::copyNew(source, home.path() + "/copy");
    importedOk = configuration.importConfigurationJSON(imported, &importError);
  }

  // value_or turns a missing error into readable failure text instead of throwing on value().
  EXPECT_EQ(saveError.value_or("no error"), reason);
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), before) << "the file is left as it was";
  EXPECT_EQ(copyError.value_or("no error"), reason);
  EXPECT_FALSE(QFileInfo::exists(home.path() + "/copy")) << "no half copy is left";
  EXPECT_FALSE(importedOk);
  EXPECT_TRUE(importError.contains(reason)) << importError.toStdString();
  EXPECT_FALSE(importError.contains("Unknown error")) << importError.toStdString();
}

}  // namespace
}  // namespace zq
