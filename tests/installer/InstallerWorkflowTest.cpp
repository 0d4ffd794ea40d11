/*
 * Drives the installer workflow end to end and checks each phase's outcome: where the bundle
 * lands, which progress states are reported, which log lines appear in order, and what is left on
 * disk. Each test builds bundles with makeBundle. It then runs either the whole application
 * through runApplication or one InstallerWorkflow through install. Reading the manifest version
 * back tells the new bundle ("1.0") from an older one ("0.9"). A parameterized suite feeds each
 * privileged-copy outcome through a scripted elevation, StopFixture times how long stopping
 * running copies delays the copy step on virtual time, and the last tests pass awkward paths to
 * the launcher, the elevation and the autostart entry.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "installer/InstallerKit/ApplicationMenuEntry.h"
#include "installer/InstallerKit/BundleManifest.h"
#include "installer/InstallerKit/PrivilegedCopyMode.h"
#include "platform/desktop/XdgDesktopEntries.h"
#include "platform/foundation/Paths.h"
#include "tests/installer/InstallerFixture.h"
#include "tests/support/OwnerPermissions.h"

namespace zq::installer::testing {
namespace {

using platform::ProcessInfo;
using platform::ProcessTable;
using Code = InstallerError::Code;

// Answers the names in folder that begin with a dot; tests expect an empty list, meaning no hidden
// entry is left beside a destination after a copy, whether it succeeded or failed.
QStringList hiddenEntries(const QString& folder) {
  return QDir(folder)
      .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
      .filter(QRegularExpression("^\\."));
}

// Answers the manifest's version, or an empty string when the manifest cannot be read, so a
// removed or broken bundle never equals any version a test expects.
QString manifestVersion(const QString& bundle) {
  const auto manifest = BundleManifest::read(bundle);
  return manifest.manifest ? manifest.manifest->version : QString();
}

// An older "0.9" bundle sits at the user destination; the application must replace it, register
// autostart, verify the launch and exit with 0.
TEST(InstallerWorkflow, InstallsIntoTheUserApplicationsFolderAndStartsTheInstalledProgram) {
  InstallerFixture fixture;
  QDir().mkpath(fixture.userApplications());
  makeBundle(fixture.userDestination(), QStringLiteral("0.9"));  // an older install
  // Lets the launch verification find the launched program running, as the "found 1 ...
  // process(es)" lines below expect.
  fixture.launchedProgramsRun();

  EXPECT_EQ(fixture.runApplication(), 0);

  // Every step reports inProgress and then completed, in this order; a failing step would instead
  // end with a failed(...) entry.
  EXPECT_EQ(fixture.progress, (QStringList{"Preparing to install - inProgress", "Preparing to install - completed",
                                           "Installing Zenquill - inProgress", "Installing Zenquill - completed",
                                           "Adding to Login Items - inProgress", "Adding to Login Items - completed"}));
  // The lines must appear in this order; on failure the whole log is streamed to show where it
  // diverged.
  EXPECT_TRUE(fixture.log.inOrder({
      "print: Zenquill Installer: applicationDidFinishLaunching called",
      "print: Zenquill Installer: Starting installation...",
      "print: Zenquill Installer: Created workflow",
      "record: InstallerWorkflow.run() called",
      "print: Installation: Preparing to install - inProgress",
      "record: terminateRunningZenquillInstances() no running instances",
      "print: Installation: Installing Zenquill - inProgress",
      "record: copyApplication() started",
      "record: locatePayloadApplication() found payload at sibling location",
      "record: installedApplicationURL() using user Applications directory",
      "record: copyApplication() destination: " + fixture.userDestination(),
      "record: copyApplication() existing app found at destination, it is replaced once the copy is complete",
      "record: copyApplication() attempting regular copy (no privileges required)",
      "record: copyApplication() clearing quarantine attributes",
      "record: clearQuarantineAttributesSync() no quarantine attributes found",
      "record: copyApplication() regular copy succeeded",
      "record: addApplicationMenuEntry() wrote " + ApplicationMenuEntry::path(),
      "record: configureLaunchAgent() wrote plist (bootstrap deferred until after first launch)",
      "print: Installation completed successfully",
      "print: About to call launchInstalledApplication",
      "print: launchInstalledApplication() called with URL: " + fixture.userDestination(),
      "print: launchWithOpenCommand() open command succeeded, waiting for app to start...",
      "print: verifyAppLaunch() SUCCESS: found 1 Zenquill process(es) running",
      "print: launchInstalledApplication() waiting 3 seconds before verification",
      "print: verifyZenquillLaunch() SUCCESS: found 1 Zenquill process(es) running",
      "record: loadLaunchAgent() autostart entry in place at " + platform::Paths::autostartEntry() +
          "; the desktop starts Zenquill from it at login, nothing is loaded now",
      "print: launchInstalledApplication completion called with result: success",
      "print: Application launched successfully",
      "print: Exiting installer now",
  })) << fixture.log.lines().join('\n').toStdString();
  // The destination is decided once, in the copy step, and the launch uses it.
  EXPECT_EQ(fixture.log.recorded().filter("installedApplicationURL()").size(), 1);
  // Exactly one launch, whose argument list is the installed program's path alone.
  EXPECT_EQ(fixture.launcher.launches, (QList<QStringList>{{fixture.userDestination() + "/bin/zenquill"}}));
  EXPECT_TRUE(QFileInfo(ApplicationMenuEntry::path()).isFile());

  // The new bundle replaced the old one whole, modes and links kept, nothing left beside it.
  EXPECT_EQ(manifestVersion(fixture.userDestination()), "1.0");
  // The program must stay executable after the copy.
  EXPECT_TRUE(QFileInfo(fixture.userDestination() + "/bin/zenquill").isExecutable());
  // The permission bits of a plain data file must match the payload's, so modes are carried over
  // rather than reset.
  EXPECT_EQ(QFileInfo(fixture.userDestination() + "/share/data.txt").permissions() & 0x0777,
            QFileInfo(fixture.payload() + "/share/data.txt").permissions() & 0x0777);
  // The link resolves to data.txt under the new destination, and the next check shows it stayed a
  // link rather than becoming a copied file.
  EXPECT_EQ(QFileInfo(fixture.userDestination() + "/share/current").symLinkTarget(),
            fixture.userDestination() + "/share/data.txt");
  EXPECT_TRUE(QFileInfo(fixture.userDestination() + "/share/current").isSymLink());
  // No hidden staging entry is left beside the installed bundle.
  EXPECT_EQ(hiddenEntries(fixture.userApplications()), QStringList());
  // With a usable user folder the system prefix is never written.
  EXPECT_FALSE(QFileInfo::exists(fixture.systemDestination()));
  // Drained before it exits, and the start marker written.
  EXPECT_EQ(fixture.events, (QStringList{"drain", "exit 0"}));
  // Only the fixed prefix of the start marker is compared.
  EXPECT_TRUE(
      readFile(fixture.root() + "/installer_ran.txt").startsWith("Installer started at 2026-01-01 00:00:00 +0000"));
}

// No user Applications folder exists, so the destination is the system prefix and the missing
// folder must not be created.
TEST(InstallerWorkflow, WithoutAUserApplicationsFolderInstallsToTheSystemPrefixAndCreatesNoFolder) {
  InstallerFixture fixture;
  InstallerWorkflow workflow(fixture.services());
  // install answers nullopt on success and an InstallerError otherwise.
  EXPECT_EQ(fixture.install(workflow), std::nullopt);
  EXPECT_EQ(workflow.destination(), fixture.systemDestination());
  EXPECT_EQ(manifestVersion(fixture.systemDestination()), "1.0");
  EXPECT_FALSE(QFileInfo::exists(fixture.userApplications()));
  EXPECT_TRUE(fixture.elevation.runs.isEmpty());  // the prefix is writable here: no rights needed
}

TEST(InstallerWorkflow, AReadOnlyUserApplicationsFolderFallsBackToTheSystemPrefix) {
  testsupport::OwnerPermissions permissions;
  // Where permission bits are not enforced, the folder would stay writable and the fallback could
  // not be reached.
  if (!permissions.enforced()) GTEST_SKIP() << "permission bits cannot be enforced here";
  InstallerFixture fixture;
  QDir().mkpath(fixture.userApplications());
  // The folder exists but its owner loses the write bit.
  QFile::setPermissions(fixture.userApplications(), QFile::ReadOwner | QFile::ExeOwner);
  InstallerWorkflow workflow(fixture.services());
  EXPECT_EQ(fixture.install(workflow), std::nullopt);
  // Write is restored right after the install so the folder can be removed when the fixture goes
  // away.
  QFile::setPermissions(fixture.userApplications(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(workflow.destination(), fixture.systemDestination());
  // The writability check is logged exactly once.
  EXPECT_EQ(fixture.log.recorded().filter("user Applications directory not writable: ").size(), 1);
  EXPECT_TRUE(fixture.log.inOrder({"record: installedApplicationURL() falling back to system Applications directory"}));
}

// With the payload removed, the copy step fails; the application exits with 1, writes no autostart
// entry, launches nothing, yet still drains before exiting.
TEST(InstallerWorkflow, AMissingPayloadFailsTheInstallationBeforeAnythingIsWritten) {
  InstallerFixture fixture;
  QDir(fixture.payload()).removeRecursively();
  EXPECT_EQ(fixture.runApplication(), 1);
  // A failed step carries its readable description inside failed("...").
  EXPECT_EQ(fixture.progress.last(), "Installing Zenquill - failed(\"Zenquill.app payload could not be located.\")");
  EXPECT_TRUE(fixture.log.inOrder({"record: locatePayloadApplication() payload not found in any location",
                                   "record: copyApplication() failed: payload not found",
                                   "print: Installation failed: Zenquill.app payload could not be located."}));
  EXPECT_FALSE(QFileInfo::exists(platform::Paths::autostartEntry()));
  EXPECT_TRUE(fixture.launcher.launches.isEmpty());
  EXPECT_EQ(fixture.events, (QStringList{"drain", "exit 1"}));
}

// The user Applications folder is a link to the distribution folder, so the located payload is the
// destination bundle itself; it must be kept as it is rather than copied onto itself, and the
// workflow goes on to write the autostart entry.
TEST(InstallerWorkflow, RunFromTheInstalledBundleThroughALinkKeepsItAndGoesOn) {
  InstallerFixture fixture;
  // ~/Applications is a link to the distribution folder: the payload is the destination.
  QFile::link(fixture.distribution(), fixture.userApplications());
  InstallerWorkflow workflow(fixture.services());
  EXPECT_EQ(fixture.install(workflow), std::nullopt);
  EXPECT_TRUE(fixture.log.inOrder({"record: copyApplication() payload is the installed app, nothing to copy"}));
  // The payload is still whole: same version, program still executable.
  EXPECT_EQ(manifestVersion(fixture.payload()), "1.0");
  EXPECT_TRUE(QFileInfo(fixture.payload() + "/bin/zenquill").isExecutable());
  EXPECT_TRUE(QFileInfo::exists(platform::Paths::autostartEntry()));
}

// The payload lies inside the bundle at the destination, so replacing the destination would delete
// the payload; the workflow must refuse with installLocationConflict before changing anything.
TEST(InstallerWorkflow, APayloadInsideTheDestinationIsAClearError) {
  InstallerFixture fixture;
  // The distribution folder lives inside an installed bundle at the destination.
  QDir().mkpath(fixture.userApplications());
  makeBundle(fixture.userDestination());
  const QString nested = fixture.userDestination() + "/dist";
  QDir().mkpath(nested);
  makeBundle(nested + "/Zenquill.app", "2.0");
  auto services = fixture.services();
  // The payload is looked for beside the installer executable, so placing the executable in nested
  // makes nested/Zenquill.app the payload.
  services.settings.installerExecutable = nested + "/zenquill-installer";
  InstallerWorkflow workflow(services);
  const auto error = fixture.install(workflow);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), Code::installLocationConflict);
  EXPECT_TRUE(error->readableDescription().startsWith("Zenquill.app payload and the install destination lie one"));
  // The nested "2.0" bundle survives, so nothing was removed.
  EXPECT_EQ(manifestVersion(nested + "/Zenquill.app"), "2.0");  // nothing was touched
}

// The system prefix refuses the regular copy, so pkexec runs; each of its outcomes.
struct PrivilegedCase {
  // Names the test instance, through the name generator at the end of the instantiation.
  const char* name;
  // Exit status the scripted elevation reports.
  int status;
  // Error output the scripted elevation reports; some expected descriptions embed it.
  const char* errorOutput;
  bool copies;  // the copy mode really ran
  // nullopt when the install must succeed, otherwise the error code it must end with.
  std::optional<Code> expected;
  // Expected readableDescription, also matched inside the last progress entry.
  const char* description;
};

class PrivilegedCopy : public ::testing::TestWithParam<PrivilegedCase> {};

// A read-only system prefix over an old "0.9" bundle makes the regular copy fail with a permission
// error, so the workflow makes exactly one privileged run, whose answer comes from the case.
TEST_P(PrivilegedCopy, OutcomeFollowsTheStatusAndTheInstalledManifest) {
  testsupport::OwnerPermissions permissions;
  if (!permissions.enforced()) GTEST_SKIP() << "permission bits cannot be enforced here";
  const PrivilegedCase& c = GetParam();
  InstallerFixture fixture;
  makeBundle(fixture.systemDestination(), "0.9");
  QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::ExeOwner);
  // Answers each elevation request with the case's status and output; when copies is set it first
  // runs the copy mode in-process with the arguments the workflow built.
  fixture.elevation.perform = [&](const QString&, const QStringList& arguments) {
    platform::PrivilegeElevation::Result result{true, c.status, c.errorOutput, {}};
    if (c.copies) {
      // Stands for the copy mode running as root: the prefix is writable to it.
      QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      // The copy mode must finish with 0 for the "copied" case to end up with the new bundle.
      EXPECT_EQ(PrivilegedCopyMode::run(arguments, fixture.systemDestination(), fixture.attributes, [](auto&) {}), 0);
      // Read-only again, so the workflow sees the prefix as it was before the elevation.
      QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::ExeOwner);
    }
    return result;
  };
  InstallerWorkflow workflow(fixture.services());
  const auto error = fixture.install(workflow);
  // Write is restored so the prefix can be cleaned up.
  QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  ASSERT_EQ(fixture.elevation.runs.size(), 1);
  // The installer executable, --copy-bundle, payload and destination must arrive as four separate
  // arguments.
  EXPECT_EQ(fixture.elevation.runs[0], (QStringList{fixture.installerExecutable(), "--copy-bundle", fixture.payload(),
                                                    fixture.systemDestination()}));
  EXPECT_TRUE(
      fixture.log.inOrder({"record: copyApplication() permission error during regular copy, will require "
                           "privileged copy",
                           "record: copyApplication() attempting privileged copy"}));
  // Success is judged by the installed manifest, "1.0", not only by the status.
  if (!c.expected) {
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(manifestVersion(fixture.systemDestination()), "1.0");
    EXPECT_TRUE(fixture.log.inOrder({"record: copyApplication() privileged copy completed successfully"}));
  } else {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), *c.expected);
    EXPECT_EQ(error->readableDescription(), QString::fromUtf8(c.description));
    EXPECT_EQ(fixture.progress.last(), QStringLiteral("Installing Zenquill - failed(\"%1\")").arg(c.description));
    // Every failure, including a zero status with nothing copied, leaves the old bundle whole.
    EXPECT_EQ(manifestVersion(fixture.systemDestination()), "0.9");  // the old bundle, whole
  }
  // No hidden staging entry is left in the prefix in any case.
  EXPECT_EQ(hiddenEntries(fixture.systemPrefix()), QStringList());
}

// Status 126 maps to authorizationDenied, 127 to privilegedExecutionFailed, 1 to
// privilegedCommandFailed with the output; "oldBundleLeft" reports 0 but copies nothing, so the
// still "0.9" manifest turns it into privilegedCommandFailed.
INSTANTIATE_TEST_SUITE_P(
    InstallerWorkflow, PrivilegedCopy,
    ::testing::Values(
        PrivilegedCase{"copied", 0, "", true, std::nullopt, ""},
        PrivilegedCase{"dismissed", 126, "Error executing command as another user: Request dismissed", false,
                       Code::authorizationDenied, "Administrator authorization was denied."},
        PrivilegedCase{"notAuthorized", 127, "Error executing command as another user: Not authorized", false,
                       Code::privilegedExecutionFailed,
                       "Failed to execute privileged copy: Error executing command as another user: Not authorized"},
        PrivilegedCase{"copyFailed", 1, "Cannot write /opt/.Zenquill.app.x/Zenquill.app/bin: No space left on device",
                       false, Code::privilegedCommandFailed,
                       "Privileged copy operation did not complete successfully: Cannot write "
                       "/opt/.Zenquill.app.x/Zenquill.app/bin: No space left on device"},
        PrivilegedCase{"oldBundleLeft", 0, "", false, Code::privilegedCommandFailed,
                       "Privileged copy operation did not complete successfully: the destination does not hold the "
                       "new bundle"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stopping running copies

struct StopFixture : InstallerFixture {
  // Installs an older bundle at the user destination and keeps the canonical path of its program,
  // the path a real running copy runs from.
  StopFixture() {
    QDir().mkpath(userApplications());
    makeBundle(userDestination(), "0.9");
    installedProgram = QFileInfo(userDestination() + "/bin/zenquill").canonicalFilePath();
  }
  // Virtual time at which the copy step started.
  platform::Millis runUntilCopy() {
    // Set only when the copy step reports inProgress.
    std::optional<platform::Millis> copyStarted;
    InstallerWorkflow workflow(services());
    workflow.run(
        [&](InstallerWorkflow::Step step, const InstallerWorkflow::Status& status) {
          // The copy step starts only after stopping running copies is done, so its start time
          // measures that wait.
          if (step == InstallerWorkflow::Step::copyApp && status.kind == InstallerWorkflow::Status::Kind::inProgress)
            copyStarted = scheduler.now();
        },
        [](const auto&) {});
    // Runs all scheduled virtual-time work, including waits for processes to quit.
    scheduler.runUntilIdle();
    // -1 marks a copy step that never started.
    return copyStarted.value_or(platform::Millis(-1));
  }
  QString installedProgram;
};

// Of four processes only 11, running the installed program, and 12, the lock holder at another
// path, are asked to terminate, 12 first; the namesake at another path and the one under a foreign
// Zenquill.app folder are left alone.
TEST(InstallerWorkflow, OnlyRealCopiesAreStoppedAndACopyThatQuitsAtOnceCostsTheSettleDelay) {
  StopFixture fixture;
  const ProcessInfo installed = fixture.processes.add(11, fixture.installedProgram, "zenquill");
  const ProcessInfo lockHolder = fixture.processes.add(12, "/somewhere/else/zenquill", "zenquill");
  // Holding the lock makes pid 12 a copy to stop even though its path is elsewhere.
  fixture.lockHolder = 12;
  const ProcessInfo namesake = fixture.processes.add(13, "/usr/bin/Zenquill", "Zenquill");
  // A folder called Zenquill.app that is not ours.
  QDir().mkpath(fixture.root() + "/fake/Zenquill.app/bin");
  const ProcessInfo impostor =
      fixture.processes.add(14, fixture.root() + "/fake/Zenquill.app/bin/zenquill", "zenquill");

  // Both quit on the request, so the copy starts after kTerminateSettleDelay alone, with no wait
  // toward the deadline.
  EXPECT_EQ(fixture.runUntilCopy(), InstallerWorkflow::kTerminateSettleDelay);
  EXPECT_EQ(fixture.processes.delivered(),
            (QList<std::pair<qint64, ProcessTable::Signal>>{{12, ProcessTable::Signal::Terminate},
                                                            {11, ProcessTable::Signal::Terminate}}));
  EXPECT_TRUE(fixture.processes.process(namesake.pid));
  EXPECT_TRUE(fixture.processes.process(impostor.pid));
  EXPECT_TRUE(fixture.log.inOrder({"record: terminateRunningZenquillInstances() requesting terminate PID 12",
                                   "record: terminateRunningZenquillInstances() requesting terminate PID 11"}));
  // No process needed a kill.
  EXPECT_TRUE(fixture.log.recorded().filter("force terminate").isEmpty());
  (void)installed;
  (void)lockHolder;
}

// No matching process: the copy starts at virtual time 0, with no settle delay.
TEST(InstallerWorkflow, NoRunningCopyMeansNoWaitAtAll) {
  StopFixture fixture;
  EXPECT_EQ(fixture.runUntilCopy(), platform::Millis(0));
  EXPECT_TRUE(fixture.log.inOrder({"record: terminateRunningZenquillInstances() no running instances"}));
}

// The process ignores terminate and only a kill removes it, so the copy starts at
// kTerminateDeadline plus kTerminateSettleDelay.
TEST(InstallerWorkflow, ACopyIgnoringTheRequestIsPolledForFiveSecondsThenKilled) {
  StopFixture fixture;
  fixture.processes.add(21, fixture.installedProgram, "zenquill");
  int polls = 0;
  fixture.processes.setOnSignal(
      [](platform::testing::FakeProcessTable& table, const ProcessInfo& process, ProcessTable::Signal signal) {
        // Only a kill makes the process exit.
        if (signal == ProcessTable::Signal::Kill) table.exit(process.pid);
      });
  (void)polls;
  EXPECT_EQ(fixture.runUntilCopy(), InstallerWorkflow::kTerminateDeadline + InstallerWorkflow::kTerminateSettleDelay);
  EXPECT_EQ(fixture.processes.delivered(),
            (QList<std::pair<qint64, ProcessTable::Signal>>{{21, ProcessTable::Signal::Terminate},
                                                            {21, ProcessTable::Signal::Kill}}));
  EXPECT_TRUE(fixture.log.inOrder({"record: terminateRunningZenquillInstances() force terminate PID 21"}));
  // After the kill it is gone, so no survivor is reported.
  EXPECT_TRUE(fixture.log.recorded().filter("did not terminate").isEmpty());
}

// At 1000 ms pid 31 is taken by an unrelated process; the workflow must see the copy gone then,
// skip the kill and start copying at 1000 ms plus the settle delay.
TEST(InstallerWorkflow, APidReusedWhileWaitingIsNeverKilled) {
  StopFixture fixture;
  fixture.processes.add(31, fixture.installedProgram, "zenquill");
  fixture.processes.setOnSignal([](auto&, const ProcessInfo&, ProcessTable::Signal) {});  // ignores everything
  // One second in, the copy is gone and an unrelated process has its pid.
  fixture.scheduler.after(platform::Millis(1000), [&]() {
    fixture.processes.exit(31);
    // Same pid, different path and name.
    fixture.processes.add(31, "/usr/bin/editor", "editor");
  });
  EXPECT_EQ(fixture.runUntilCopy(), platform::Millis(1000) + InstallerWorkflow::kTerminateSettleDelay);
  EXPECT_EQ(fixture.processes.delivered(),
            (QList<std::pair<qint64, ProcessTable::Signal>>{{31, ProcessTable::Signal::Terminate}}));
  EXPECT_TRUE(fixture.log.recorded().filter("force terminate").isEmpty());
  // The unrelated process is still alive.
  EXPECT_TRUE(fixture.processes.process(31));
}

// Both copies ignore every signal; each is killed in pid order and both are then reported
// together.
TEST(InstallerWorkflow, ACopyThatSurvivesEvenTheKillIsReported) {
  StopFixture fixture;
  fixture.processes.add(41, fixture.installedProgram, "zenquill");
  fixture.processes.add(42, fixture.installedProgram, "zenquill");
  fixture.processes.setOnSignal([](auto&, const ProcessInfo&, ProcessTable::Signal) {});
  fixture.runUntilCopy();
  EXPECT_TRUE(
      fixture.log.inOrder({"record: terminateRunningZenquillInstances() force terminate PID 41",
                           "record: terminateRunningZenquillInstances() force terminate PID 42",
                           "record: terminateRunningZenquillInstances() some PIDs did not terminate: [41, 42]"}));
}

// ---- the autostart entry and awkward paths

TEST(InstallerWorkflow, AwkwardPathsReachTheLauncherUnchangedAndTheEntryReadsBackExactly) {
  // The fixture root holds shell-special characters, so any quoting or splitting of the path would
  // change what reaches the launcher or the entry.
  InstallerFixture fixture(QStringLiteral("-a b 'q' \"d\" \\e $x `y` ;&|<>~*?#()"));
  QDir().mkpath(fixture.userApplications());
  fixture.launchedProgramsRun();
  EXPECT_EQ(fixture.runApplication(), 0) << fixture.log.lines().join('\n').toStdString();
  const QString program = fixture.userDestination() + "/bin/zenquill";
  EXPECT_EQ(fixture.launcher.launches, (QList<QStringList>{{program}}));
  // Reads the autostart folder back through the desktop-entry parser; the entry's arguments must
  // be exactly the program path.
  platform::XdgDesktopEntries entries({platform::Paths::autostartDir()});
  const auto entry = entries.entry(QStringLiteral("ai.zenquill.mac"));
  // On failure the raw entry file is printed.
  ASSERT_TRUE(entry) << readFile(platform::Paths::autostartEntry()).toStdString();
  EXPECT_EQ(entry->arguments, QStringList{program});
}

// A path with quotes, a backslash and a newline must reach the elevation unchanged, as separate
// arguments.
TEST(InstallerWorkflow, AwkwardPathsReachPkexecAsSeparateUnchangedArguments) {
  testsupport::OwnerPermissions permissions;
  if (!permissions.enforced()) GTEST_SKIP() << "permission bits cannot be enforced here";
  InstallerFixture fixture(QStringLiteral("-a b 'q' \"d\" \\e\nline"));
  QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::ExeOwner);
  // Answers 126 without copying; only the arguments matter here.
  fixture.elevation.perform = [](auto&, auto&) { return platform::PrivilegeElevation::Result{true, 126, {}, {}}; };
  InstallerWorkflow workflow(fixture.services());
  // The install's result is not checked.
  fixture.install(workflow);
  QFile::setPermissions(fixture.systemPrefix(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_EQ(fixture.elevation.runs.size(), 1);
  EXPECT_EQ(fixture.elevation.runs[0], (QStringList{fixture.installerExecutable(), "--copy-bundle", fixture.payload(),
                                                    fixture.systemDestination()}));
}

TEST(InstallerWorkflow, APathTheEntryCannotCarryFailsOnlyThatStep) {
  // A newline in the path cannot be written into an autostart entry, so only that step fails: the
  // application still exits with 0 and no entry file is written.
  InstallerFixture fixture(QStringLiteral("two\nlines"));
  QDir().mkpath(fixture.userApplications());
  fixture.launchedProgramsRun();
  EXPECT_EQ(fixture.runApplication(), 0);
  const QString why =
      "Failed to register Zenquill launch agent: the path of Zenquill's program holds a control character, which an "
      "autostart entry cannot carry";
  // The last two progress entries give the specific reason first, then the general non-fatal
  // message.
  EXPECT_EQ(
      fixture.progress.mid(fixture.progress.size() - 2),
      QStringList(
          {"Adding to Login Items - failed(\"" + why + "\")",
           "Adding to Login Items - failed(\"Launch agent registration failed - app will still work but won't start at "
           "login\")"}));
  EXPECT_TRUE(
      fixture.log.inOrder({"print: performRun() launch agent registration failed (non-fatal): " + why,
                           "record: performRun() launch agent registration failed (non-fatal): " + why,
                           "record: loadLaunchAgent() plist not found at " + platform::Paths::autostartEntry()}));
  EXPECT_FALSE(QFileInfo::exists(platform::Paths::autostartEntry()));
}

// A payload without its program still installs, but the autostart step fails and writes no entry.
TEST(InstallerWorkflow, ABundleWithoutItsProgramGetsNoEntry) {
  InstallerFixture fixture;
  QFile::remove(fixture.payload() + "/bin/zenquill");
  InstallerWorkflow workflow(fixture.services());
  EXPECT_EQ(fixture.install(workflow), std::nullopt);
  EXPECT_TRUE(fixture.progress.contains(
      "Adding to Login Items - failed(\"Unable to determine the Zenquill executable for launch.\")"));
  EXPECT_FALSE(QFileInfo::exists(platform::Paths::autostartEntry()));
}

}  // namespace
}  // namespace zq::installer::testing
