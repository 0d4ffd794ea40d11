#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "tests/installer/InstallerFixture.h"

namespace zq::installer::testing {
namespace {

// A mount table line: id parent dev root mount-point options optional - type source options.
QString mountLine(const QString& mountPoint, const QString& type, const QString& source) {
  return QStringLiteral("36 25 7:0 / %1 ro,nosuid shared:1 - %2 %3 ro\n").arg(mountPoint, type, source);
}

QString escaped(QString path) { return path.replace(' ', "\\040"); }

TEST(InstallerApplication, DetachesOnlyTheImageItRunsFromAsItsLastAct) {
  struct Case {
    const char* name;
    // The fixture's folders are mounted at `mountPoint` (an image when `type` says so).
    const char* type;
    const char* source;
    bool detaches;
  };
  const QList<Case> cases{
      {"squashfs image", "squashfs", "/dev/loop3", true},         {"iso image", "iso9660", "/dev/sr0", true},
      {"ext4 file in a loop device", "ext4", "/dev/loop7", true}, {"a disk", "ext4", "/dev/sda1", false},
      {"a network share", "nfs", "server:/export", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerFixture fixture(QStringLiteral("Zenquill Installer"));
    fixture.launchedProgramsRun();
    // The root file system, a mount that only shares a prefix, and the distribution's own mount.
    fixture.mountInfo = mountLine("/", "ext4", "/dev/sda1") +
                        mountLine(escaped(fixture.distribution()) + "x", "squashfs", "/dev/loop1") +
                        mountLine(escaped(fixture.distribution()), c.type, c.source);
    EXPECT_EQ(fixture.runApplication(), 0);
    if (c.detaches) {
      ASSERT_EQ(fixture.replacement.calls.size(), 1);
      EXPECT_EQ(fixture.replacement.calls[0].workingDirectory, "/");
      EXPECT_EQ(fixture.replacement.calls[0].argv.first(), "/bin/sh");
      EXPECT_EQ(fixture.replacement.calls[0].argv.last(), QString::fromLatin1(c.source));
      EXPECT_TRUE(fixture.log.inOrder({"print: Application launched successfully", "print: Scheduled DMG unmount",
                                       "print: Exiting installer now"}));
      // The log is written out before the program stops being the installer.
      EXPECT_EQ(fixture.events.first(), "drain");
    } else {
      EXPECT_TRUE(fixture.replacement.calls.isEmpty());
      EXPECT_TRUE(fixture.log.inOrder(
          {"print: Installer is not running from a disk image; nothing to unmount", "print: Exiting installer now"}));
    }
  }
}

TEST(InstallerApplication, AnImageSourceWithSpacesReachesTheUnmountAsOneArgument) {
  InstallerFixture fixture;
  fixture.launchedProgramsRun();
  fixture.mountInfo = mountLine("/", "ext4", "/dev/sda1") +
                      mountLine(escaped(fixture.root()), "udf", "/dev/disk/by-label/Zenquill\\040Setup");
  EXPECT_EQ(fixture.runApplication(), 0);
  ASSERT_EQ(fixture.replacement.calls.size(), 1);
  EXPECT_EQ(fixture.replacement.calls[0].argv.last(), "/dev/disk/by-label/Zenquill Setup");
}

// The unmount is handed over for good: whatever it answers (a busy image, say), the successful
// installation's exit status stays 0. The hand-over command is run here for real, with a stand-in
// udisksctl that fails the way a busy image does.
TEST(InstallerApplication, ABusyImageDoesNotTurnASuccessfulInstallIntoAFailure) {
  InstallerFixture fixture;
  fixture.launchedProgramsRun();
  fixture.mountInfo = mountLine(escaped(fixture.root()), "iso9660", "/dev/disk/by-label/Zenquill\\040Setup");
  EXPECT_EQ(fixture.runApplication(), 0);
  ASSERT_EQ(fixture.replacement.calls.size(), 1);
  const QStringList argv = fixture.replacement.calls[0].argv;

  const QString bin = fixture.root() + "/bin";
  QDir().mkpath(bin);
  QFile tool(bin + "/udisksctl");
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.write(
      "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
      "echo 'Error unmounting: target is busy' >&2\nexit 1\n");
  tool.close();
  tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PATH", bin + ":" + environment.value("PATH"));
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(fixture.replacement.calls[0].workingDirectory);
  // Found on the PATH the hand-over runs with, stand-in first.
  process.start(QStandardPaths::findExecutable(argv.first(), environment.value("PATH").split(':')), argv.mid(1));
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(readFile(bin + "/arguments"), "unmount\n--block-device\n/dev/disk/by-label/Zenquill Setup\n");
}

TEST(InstallerApplication, AFailedUnmountIsReportedAndTheInstallationStillSucceeds) {
  InstallerFixture fixture;
  fixture.launchedProgramsRun();
  fixture.mountInfo = mountLine(escaped(fixture.root()), "iso9660", "/dev/sr0");
  fixture.replacement.failure = QStringLiteral("No such file or directory");
  EXPECT_EQ(fixture.runApplication(), 0);
  EXPECT_TRUE(fixture.log.inOrder({"print: Failed to schedule cleanup: No such file or directory"}));
  EXPECT_EQ(fixture.events.last(), "exit 0");
}

TEST(InstallerApplication, AFailedLaunchExitsWithStatusOneAndLeavesTheImageMounted) {
  InstallerFixture fixture;
  fixture.mountInfo = mountLine(escaped(fixture.root()), "iso9660", "/dev/sr0");
  fixture.launcher.start = [](const QString&, const QStringList&) {
    return platform::ApplicationLauncher::Result{std::nullopt, QStringLiteral("Exec format error")};
  };
  EXPECT_EQ(fixture.runApplication(), 1);
  EXPECT_TRUE(
      fixture.log.inOrder({"print: Failed to launch application: Failed to launch Zenquill application: Exec "
                           "format error"}));
  EXPECT_TRUE(fixture.replacement.calls.isEmpty());
  EXPECT_EQ(fixture.events, (QStringList{"drain", "exit 1"}));
}

}  // namespace
}  // namespace zq::installer::testing
