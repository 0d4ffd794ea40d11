/*
 * Checks the launch phase that follows a successful install, on virtual time. LaunchFixture
 * installs through the workflow, lets a test change state in beforeLaunch, then calls
 * launchInstalledApplication and runs the scheduler until idle, noting when the launch started and
 * when its completion ran. Tests script the launcher and process table so processes appear and
 * exit at chosen moments. elapsed() then shows which checks were reached: the first check, the
 * main verification after kVerificationDelay, and a final check after kFinalCheckDelay. Failures
 * come back as launchFailed with a reason, and the autostart entry is only reported loaded after a
 * verified launch.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "platform/foundation/Paths.h"
#include "tests/installer/InstallerFixture.h"

namespace zq::installer::testing {
namespace {

using platform::ProcessInfo;
using platform::ProcessTable;

// An installed bundle, and the launch phase alone on virtual time.
struct LaunchFixture : InstallerFixture {
  LaunchFixture() {
    QDir().mkpath(userApplications());
    // Canonical path of the payload's program.
    program = QFileInfo(payload() + "/bin/zenquill").canonicalFilePath();
  }
  // Runs the installation, then the launch; answers the launch's result.
  std::optional<InstallerError> launch() {
    InstallerWorkflow workflow(services());
    EXPECT_EQ(install(workflow), std::nullopt);
    // Canonical path of the installed program; tests add processes with it so they count as the
    // installed program.
    installed = QFileInfo(workflow.destination() + "/bin/zenquill").canonicalFilePath();
    // Runs after the install and before the launch, so changes made here are not undone by the
    // copy step.
    if (beforeLaunch) beforeLaunch();
    std::optional<InstallerError> result;
    bool done = false;
    launchStartedAt = scheduler.now();
    workflow.launchInstalledApplication([&](const std::optional<InstallerError>& error) {
      result = error;
      done = true;
      finishedAt = scheduler.now();
    });
    // The completion runs here unless the launch answered before returning.
    scheduler.runUntilIdle();
    EXPECT_TRUE(done);
    return result;
  }
  // Virtual milliseconds from the launch call to its completion.
  platform::Millis elapsed() const { return finishedAt - launchStartedAt; }

  QString program;
  QString installed;
  std::function<void()> beforeLaunch;
  platform::Millis launchStartedAt{0};
  platform::Millis finishedAt{0};
};

// An old copy that ignores signals runs before the launch, and the launched pid 91 never appears
// in the process table; the old copy must not count, so the first check fails.
TEST(LaunchVerification, ALaunchedCopyThatQuitsWhileAnOldOneRunsIsAFailure) {
  LaunchFixture fixture;
  // An old copy of the installed program that neither request stops.
  fixture.processes.setOnSignal([](auto&, const ProcessInfo&, ProcessTable::Signal) {});
  fixture.beforeLaunch = [&]() { fixture.processes.add(90, fixture.installed, "zenquill"); };
  // The new copy finds the old one and quits at once, as a second copy does.
  fixture.launcher.start = [](const QString&, const QStringList&) {
    return platform::ApplicationLauncher::Result{91, {}};
  };
  const auto error = fixture.launch();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), InstallerError::Code::launchFailed);
  EXPECT_EQ(error->readableDescription(),
            "Failed to launch Zenquill application: Application launched but did not start running");
  EXPECT_TRUE(fixture.log.inOrder(
      {"record: verifyAppLaunch() Zenquill not found running after launch attempt",
       "record: launchInstalledApplication() launch command failed: Application launched but did not start running"}));
  // A failed launch never reaches the autostart step.
  EXPECT_TRUE(fixture.log.recorded().filter("loadLaunchAgent()").isEmpty());
  // Failing at the first check costs only kFirstCheckDelay.
  EXPECT_EQ(fixture.elapsed(), InstallerWorkflow::kFirstCheckDelay);
}

// Pid 100 is alive until 2500 ms, absent at the main check, and pid 101 appears at 6000 ms, before
// the final check; success therefore takes all three delays.
TEST(LaunchVerification, AProgramThatHandsOverToANewProcessLateIsFoundByTheFinalCheck) {
  LaunchFixture fixture;
  // The launched process is alive at the first check and gone at the main one; a process of the
  // installed program started after the launch shows up before the final check.
  fixture.launcher.start = [&](const QString&, const QStringList&) {
    fixture.processes.add(100, fixture.installed, "zenquill");
    fixture.scheduler.after(platform::Millis(2500), [&]() { fixture.processes.exit(100); });
    fixture.scheduler.after(platform::Millis(6000),
                            [&]() { fixture.processes.add(101, fixture.installed, "zenquill"); });
    return platform::ApplicationLauncher::Result{100, {}};
  };
  EXPECT_EQ(fixture.launch(), std::nullopt);
  EXPECT_TRUE(fixture.log.inOrder({
      "print: verifyAppLaunch() SUCCESS: found 1 Zenquill process(es) running",
      "print: verifyZenquillLaunch() no apps found with bundle ID ai.zenquill.mac",
      "record: verifyZenquillLaunch() no processes found, waiting additional 3 seconds",
      "record: verifyZenquillLaunch() final check found 1 Zenquill process(es)",
      "record: loadLaunchAgent() autostart entry in place at " + platform::Paths::autostartEntry() +
          "; the desktop starts Zenquill from it at login, nothing is loaded now",
  }));
  EXPECT_EQ(fixture.elapsed(), InstallerWorkflow::kFirstCheckDelay + InstallerWorkflow::kVerificationDelay +
                                   InstallerWorkflow::kFinalCheckDelay);
}

// Same schedule without a replacement process, so the final check finds nothing and the launch
// fails.
TEST(LaunchVerification, NothingRunningAtTheFinalCheckFailsAsALaunchFailure) {
  LaunchFixture fixture;
  fixture.launcher.start = [&](const QString&, const QStringList&) {
    fixture.processes.add(110, fixture.installed, "zenquill");
    fixture.scheduler.after(platform::Millis(2500), [&]() { fixture.processes.exit(110); });
    return platform::ApplicationLauncher::Result{110, {}};
  };
  const auto error = fixture.launch();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->readableDescription(), "Zenquill application failed to launch after installation");
  EXPECT_TRUE(fixture.log.inOrder(
      {"record: verifyZenquillLaunch() final check failed - Zenquill did not launch successfully"}));
}

// The launcher answers no pid and an error text; the failure is reported at once, with no
// verification wait.
TEST(LaunchVerification, AProgramThatCannotBeStartedIsALaunchFailureNotAnAgentFailure) {
  LaunchFixture fixture;
  fixture.launcher.start = [](const QString&, const QStringList&) {
    return platform::ApplicationLauncher::Result{std::nullopt, QStringLiteral("Permission denied")};
  };
  const auto error = fixture.launch();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), InstallerError::Code::launchFailed);
  EXPECT_EQ(error->readableDescription(), "Failed to launch Zenquill application: Permission denied");
  EXPECT_TRUE(fixture.log.inOrder({"record: launchWithOpenCommand() failed to execute open command: Permission denied",
                                   "record: launchInstalledApplication() launch command failed: Permission denied"}));
  EXPECT_EQ(fixture.elapsed(), platform::Millis(0));
}

// Quarantine marks are cleared before the launch, and a failure to clear them is logged without
// failing the launch.
TEST(LaunchVerification, QuarantineMarksAreClearedAndAFailureToClearThemDoesNotStopTheLaunch) {
  struct Case {
    QList<QByteArray> marks;
    int failure;  // errno for the origin mark, 0: none
    QStringList expected;
  };
  // Both marks present are cleared; no marks give status 61 and count as none; ENOTSUP on the
  // origin mark counts as none; EACCES is logged as a failure yet the launch is still verified.
  const QList<Case> cases{
      {{"user.xdg.origin.url", "user.xdg.referrer.url"},
       0,
       {"record: clearQuarantineAttributes() successfully cleared quarantine attributes",
        "record: launchInstalledApplication() quarantine attributes cleared successfully"}},
      {{},
       0,
       {"record: clearQuarantineAttributes() xattr command failed with status 61: No data available",
        "print: clearQuarantineAttributes() no quarantine attributes found (this is expected for some installs)",
        "record: clearQuarantineAttributes() no quarantine attributes found",
        "record: launchInstalledApplication() quarantine attributes cleared successfully"}},
      {{}, ENOTSUP, {"record: clearQuarantineAttributes() no quarantine attributes found"}},
      {{},
       EACCES,
       {"record: clearQuarantineAttributes() xattr command failed with status 13: Permission denied",
        "record: launchInstalledApplication() failed to clear quarantine attributes: Failed to clear quarantine "
        "attributes: Permission denied",
        "record: verifyZenquillLaunch() found 1 Zenquill process(es) running"}},
  };
  // A fresh fixture per case, so logs and attributes never carry over.
  for (const Case& c : cases) {
    LaunchFixture fixture;
    fixture.launchedProgramsRun();
    fixture.beforeLaunch = [&]() {
      // Set after the install, so the copy step's own clearing does not remove them.
      fixture.attributes.attributes[fixture.userDestination()] = c.marks;
      if (c.failure) fixture.attributes.failures["user.xdg.origin.url"] = c.failure;
    };
    EXPECT_EQ(fixture.launch(), std::nullopt);
    EXPECT_TRUE(fixture.log.inOrder(c.expected)) << fixture.log.lines().join('\n').toStdString();
  }
}

// The installed bundle is removed after the install; the launch must answer payloadNotFound before
// the call returns, without running the scheduler or the launcher.
TEST(LaunchVerification, ABundleGoneAtLaunchTimeAnswersBeforeTheCallReturns) {
  LaunchFixture fixture;
  InstallerWorkflow workflow(fixture.services());
  EXPECT_EQ(fixture.install(workflow), std::nullopt);
  QDir(workflow.destination()).removeRecursively();
  std::optional<InstallerError> result;
  workflow.launchInstalledApplication([&](const std::optional<InstallerError>& error) { result = error; });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code(), InstallerError::Code::payloadNotFound);
  EXPECT_TRUE(fixture.launcher.launches.isEmpty());
}

}  // namespace
}  // namespace zq::installer::testing
