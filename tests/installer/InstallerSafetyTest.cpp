// What the installer must never do to files it does not own, nor to a person's running copy and
// settings: each case is something a person met.
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "installer/InstallerKit/BundleManifest.h"
#include "installer/InstallerKit/PrivilegedCopyMode.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/FakeExtendedAttributes.h"
#include "tests/installer/InstallerFixture.h"
#include "tests/support/OwnerPermissions.h"

namespace zq::installer::testing {
namespace {

using platform::ProcessTable;

constexpr uid_t kOtherUser = 65534;

void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

// The start marker lives in a folder everyone can write to: whatever sits at its name that is not
// a plain file of ours is left alone, and a link is never written through.
TEST(InstallerSafety, TheStartMarkerIsNeverWrittenThroughALinkNorOverSomethingElse) {
  struct Case {
    const char* name;
    std::function<void(const QString& marker, const QString& victim)> arrange;
    std::function<void(const QString& marker, const QString& victim)> check;
  };
  const QList<Case> cases{
      {"a link to another file", [](const QString& marker, const QString& victim) { QFile::link(victim, marker); },
       [](const QString& marker, const QString& victim) {
         EXPECT_EQ(readFile(victim), "someone else's file");
         EXPECT_TRUE(QFileInfo(marker).isSymLink());
       }},
      {"a dangling link, which would create its target",
       [](const QString& marker, const QString& victim) { QFile::link(victim + ".new", marker); },
       [](const QString&, const QString& victim) { EXPECT_FALSE(QFileInfo::exists(victim + ".new")); }},
      {"a folder", [](const QString& marker, const QString&) { QDir().mkpath(marker); },
       [](const QString& marker, const QString&) { EXPECT_TRUE(QFileInfo(marker).isDir()); }},
      {"a plain file of ours, replaced",
       [](const QString& marker, const QString&) { writeFile(marker, "Installer started at an earlier time\n"); },
       [](const QString& marker, const QString&) {
         EXPECT_TRUE(readFile(marker).startsWith("Installer started at 20")) << readFile(marker).toStdString();
         EXPECT_FALSE(QFileInfo(marker).isSymLink());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    const QString marker = fixture.root() + "/installer_ran.txt";
    const QString victim = fixture.root() + "/victim.txt";
    writeFile(victim, "someone else's file");
    c.arrange(marker, victim);
    EXPECT_EQ(fixture.runApplication(), 0);
    c.check(marker, victim);
  }
}

// Whatever sits at the destination that is not a Zenquill bundle is the person's: the install
// stops with a message that says so, before any running copy is stopped, and it stays as it was.
TEST(InstallerSafety, AFolderAtTheDestinationThatIsNotZenquillIsNeverReplaced) {
  const QList<std::pair<const char*, QByteArray>> cases{
      {"a folder of notes", {}},
      {"another program's bundle",
       R"({"identifier":"org.example.other","name":"Other","version":"1","build":"1","executable":"bin/zenquill"})"},
      {"a manifest that cannot be read", "{ not json"},
  };
  for (const auto& [name, manifest] : cases) {
    SCOPED_TRACE(name);
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    writeFile(fixture.userDestination() + "/notes.txt", "my notes");
    if (!manifest.isEmpty()) writeFile(fixture.userDestination() + "/manifest.json", manifest);
    const auto running = fixture.processes.add(501, fixture.systemDestination() + "/bin/zenquill", "zenquill");
    makeBundle(fixture.systemDestination(), "0.9");
    fixture.lockHolder = 501;

    EXPECT_NE(fixture.runApplication(), 0);

    EXPECT_EQ(readFile(fixture.userDestination() + "/notes.txt"), "my notes");
    EXPECT_EQ(QDir(fixture.userApplications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Zenquill.app"});
    EXPECT_TRUE(fixture.processes.delivered().isEmpty()) << "the running copy is left running";
    EXPECT_TRUE(fixture.processes.process(running.pid));
    const QStringList failed = fixture.log.printed().filter("Installation failed: ");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].contains(fixture.userDestination() + " is not a Zenquill bundle")) << failed[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(platform::Paths::autostartEntry()));
  }
}

// A payload that cannot be installed is found out before anything is stopped; a copy that fails
// after the running copy was stopped starts that copy again.
TEST(InstallerSafety, AFailingInstallLeavesTheRunningCopyRunningOrStartsItAgain) {
  {
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    QFile::remove(fixture.payload() + "/manifest.json");
    fixture.processes.add(501, fixture.systemDestination() + "/bin/zenquill", "zenquill");
    fixture.lockHolder = 501;
    EXPECT_NE(fixture.runApplication(), 0);
    EXPECT_TRUE(fixture.processes.delivered().isEmpty());
    EXPECT_TRUE(fixture.launcher.launches.isEmpty());
  }
  {
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    QDir().mkpath(fixture.userApplications());
    makeBundle(fixture.userDestination(), "0.9");
    const QString program = QFileInfo(fixture.userDestination() + "/bin/zenquill").canonicalFilePath();
    fixture.processes.add(501, program, "zenquill");
    fixture.lockHolder = 501;
    // The payload holds something the copy refuses, found only as it copies.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fixture.payload() + "/share/pipe").constData(), 0600), 0);

    EXPECT_NE(fixture.runApplication(), 0);
    ASSERT_EQ(fixture.processes.delivered().size(), 1);
    EXPECT_EQ(fixture.launcher.launches, (QList<QStringList>{{program}}));
    EXPECT_EQ(BundleManifest::read(fixture.userDestination()).manifest->version, "0.9");
    EXPECT_TRUE(
        fixture.log.recorded().contains("performRun() started again the copy stopped before the failed "
                                        "install: " +
                                        program))
        << fixture.log.lines().join('\n').toStdString();
  }
}

// Links in a bundle stay inside it, whether or not what they name exists yet: a link that leaves
// could make a copy made with administrator rights write or point anywhere.
TEST(InstallerSafety, ThePrivilegedCopyRefusesEveryLinkThatLeavesTheBundle) {
  QTemporaryDir dir;
  const QString source = dir.path() + "/src/Zenquill.app";
  const QString destination = dir.path() + "/opt/Zenquill.app";
  QDir().mkpath(dir.path() + "/inside-ok");
  const QList<std::pair<QString, QString>> cases{
      {"bin/zenquill", "/nonexistent/zenquill"},      // the program, dangling and absolute
      {"bin/zenquill", "../../../nowhere/zenquill"},  // the program, dangling and relative
      {"share/escape", "/etc/nonexistent-file"},      // any other link
      {"share/escape", "../../elsewhere"},
      {"share/escape", "../share/../../../outside"},
      {"share/sub/up", "../../.."},
  };
  for (const auto& [link, target] : cases) {
    SCOPED_TRACE((link + " -> " + target).toStdString());
    QDir(source).removeRecursively();
    makeBundle(source, "2.0");
    QDir().mkpath(QFileInfo(source + "/" + link).absolutePath());
    QFile::remove(source + "/" + link);
    ASSERT_TRUE(QFile::link(target, source + "/" + link));
    platform::testing::FakeExtendedAttributes attributes;
    QStringList errors;
    EXPECT_EQ(PrivilegedCopyMode::run({"--copy-bundle", source, destination}, destination, attributes,
                                      [&](const QString& line) { errors << line; }),
              PrivilegedCopyMode::kFailed);
    EXPECT_FALSE(QFileInfo::exists(destination));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("leads out of the bundle")) << errors[0].toStdString();
  }
  // Links that stay inside, dangling or not, are fine.
  QDir(source).removeRecursively();
  makeBundle(source, "2.0");
  QDir().mkpath(source + "/share/sub");
  QFile::link("../data.txt", source + "/share/sub/data");
  QFile::link("not-yet-there", source + "/share/later");
  EXPECT_FALSE(BundleManifest::read(source).error.size()) << BundleManifest::read(source).error.toStdString();
}

// An interrupted install leaves its hidden staging copy beside the destination; the next run
// removes the ones it can tell are its own, and nothing else that merely looks alike.
TEST(InstallerSafety, StaleStagingCopiesOfOursAreRemovedAndLookAlikesKept) {
  InstallerFixture fixture;
  fixture.launchedProgramsRun();
  const QString folder = fixture.userApplications();
  makeBundle(folder + "/.Zenquill.app.Ab12Cd/Zenquill.app", "0.8");  // a staged copy
  QDir().mkpath(folder + "/.Zenquill.app.Xy34Zz/Zenquill.app/bin");  // a copy cut short
  QDir().mkpath(folder + "/.Zenquill.app.Ee56Ff");                   // an empty one
  writeFile(folder + "/.Zenquill.app.Qq11Qq/notes.txt", "mine");     // the person's
  makeBundle(folder + "/.Zenquill.app.Oo22Oo/Zenquill.app", "1.0");
  writeFile(folder + "/.Zenquill.app.Oo22Oo/Zenquill.app/manifest.json",
            R"({"identifier":"org.example.other","name":"O","version":"1","build":"1","executable":"bin/zenquill"})");
  QDir().mkpath(fixture.root() + "/elsewhere/Zenquill.app");
  QFile::link(fixture.root() + "/elsewhere", folder + "/.Zenquill.app.Lk00Lk");  // a link
  QDir().mkpath(folder + "/.Zenquill.app.toolong1");                             // not our name

  EXPECT_EQ(fixture.runApplication(), 0);

  QStringList hidden = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  hidden.sort();
  EXPECT_EQ(hidden, (QStringList{".Zenquill.app.Lk00Lk", ".Zenquill.app.Oo22Oo", ".Zenquill.app.Qq11Qq",
                                 ".Zenquill.app.toolong1", "Zenquill.app"}));
  EXPECT_TRUE(QFileInfo::exists(fixture.root() + "/elsewhere/Zenquill.app"));
  EXPECT_TRUE(fixture.log.recorded().contains("copyApplication() removed a stale staging copy: " + folder +
                                              "/.Zenquill.app.Ab12Cd"))
      << fixture.log.lines().join('\n').toStdString();
}

// An older copy in ~/Applications that belongs to another user (root, from an earlier install
// with administrator rights) cannot be replaced by the person: the install takes the
// administrator route to the system destination instead of failing, and leaves that copy be.
TEST(InstallerSafety, AnOlderCopyThePersonCannotReplaceTakesTheAdministratorRoute) {
  testsupport::OwnerPermissions permissions;
  if (!permissions.enforced()) GTEST_SKIP() << "permission bits cannot be enforced here";
  InstallerFixture fixture;
  fixture.launchedProgramsRun();
  QDir().mkpath(fixture.userApplications());
  makeBundle(fixture.userDestination(), "0.9");
  // Owned by another user, as a copy made by root would be.
  for (const QString& path : {fixture.userDestination(), fixture.userDestination() + "/bin",
                              fixture.userDestination() + "/share", fixture.userDestination() + "/manifest.json"}) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
  }
  // The system prefix is the administrator's.
  QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::ExeOwner);
  fixture.elevation.perform = [&](const QString&, const QStringList& arguments) {
    QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(PrivilegedCopyMode::run(arguments, fixture.systemDestination(), fixture.attributes, [](auto&) {}), 0);
    QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::ExeOwner);
    return platform::PrivilegeElevation::Result{true, 0, {}, {}};
  };

  EXPECT_EQ(fixture.runApplication(), 0) << fixture.log.lines().join('\n').toStdString();
  QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  ASSERT_EQ(fixture.elevation.runs.size(), 1);
  EXPECT_EQ(fixture.elevation.runs[0].last(), fixture.systemDestination());
  EXPECT_EQ(BundleManifest::read(fixture.systemDestination()).manifest->version, "1.0");
  EXPECT_EQ(BundleManifest::read(fixture.userDestination()).manifest->version, "0.9") << "left as it was";
  EXPECT_EQ(fixture.launcher.launches, (QList<QStringList>{{fixture.systemDestination() + "/bin/zenquill"}}));
  QStringList hidden =
      QDir(fixture.userApplications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  EXPECT_EQ(hidden, QStringList{"Zenquill.app"}) << "no staging copy left beside it";
}

// A reinstall keeps what the person did to the autostart entry: switched off stays off, their own
// keys stay; only the program path is brought up to date.
TEST(InstallerSafety, AReinstallKeepsThePersonsAutostartChoicesAndUpdatesOnlyTheProgram) {
  InstallerFixture fixture;
  fixture.launchedProgramsRun();
  const QByteArray edited =
      "# my comment\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Zenquill\n"
      "Exec=/old/place/bin/zenquill --flag\n"
      "Terminal=false\n"
      "Hidden=true\n"
      "X-GNOME-Autostart-enabled=false\n"
      "X-GNOME-Autostart-Delay=10\n"
      "Name[de]=Zenquill\n"
      "\n"
      "[Desktop Action Other]\n"
      "Exec=/somewhere/else\n";
  writeFile(platform::Paths::autostartEntry(), edited);

  EXPECT_EQ(fixture.runApplication(), 0);

  const QString program = fixture.systemDestination() + "/bin/zenquill";
  QString expected = QString::fromUtf8(edited);
  expected.replace("Exec=/old/place/bin/zenquill --flag\n", "Exec=" + program + " --flag\n");
  // An entry without an icon gets ours, after its last key.
  expected.replace("Name[de]=Zenquill\n", "Name[de]=Zenquill\nIcon=ai.zenquill.mac\n");
  EXPECT_EQ(readFile(platform::Paths::autostartEntry()), expected);
}

}  // namespace
}  // namespace zq::installer::testing
