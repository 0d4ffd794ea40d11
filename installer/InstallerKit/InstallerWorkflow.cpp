/*
 * Runs the installation as an ordered list of steps (stop running copies, copy the bundle, add the
 * menu and autostart entries), reporting each step's status through the progress callback and
 * ending with one call to the completion. File-system work goes to the step queue through
 * StepQueueAwaiter, which resumes the coroutine on the main queue, while waiting and signalling
 * processes stay on the main queue. copyApplication fixes destination_, which the entry steps and
 * the later launch all read, so launching is meaningful only after a successful copy. stopped_
 * holds the copies this run stopped, so a failed install can start them again.
 */
#include "installer/InstallerKit/InstallerWorkflow.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <coroutine>

#include "installer/InstallerKit/ApplicationIcon.h"
#include "installer/InstallerKit/ApplicationMenuEntry.h"
#include "installer/InstallerKit/AutostartEntry.h"
#include "installer/InstallerKit/BundleInstall.h"
#include "installer/InstallerKit/BundleManifest.h"
#include "installer/InstallerKit/PrivilegedCopyExecutor.h"
#include "installer/InstallerKit/Quarantine.h"
#include "platform/foundation/Paths.h"

namespace zq::installer {
namespace {

using platform::ProcessInfo;
using platform::ProcessTable;
using Code = InstallerError::Code;

// Used only as text in verifyZenquillLaunch's log lines.
constexpr char kApplicationName[] = "Zenquill";
// A folder under the home directory; the installer never creates it, so its absence sends the
// install to the system destination.
constexpr char kUserApplicationsFolder[] = "Applications";
// The probe file is written and then removed in the user folder to prove the folder really accepts
// new files.
constexpr char kWriteProbeName[] = ".write_test";
constexpr char kWriteProbeText[] = "test";

// Runs `work` on the step queue and resumes the coroutine on the main queue with its answer.
template <typename T>
struct StepQueueAwaiter {
  // Both references must outlive the suspension; they come from services_, which the workflow
  // owns.
  platform::SerialQueue& queue;
  platform::Scheduler& scheduler;
  std::function<T()> work;
  // Empty until the step-queue task stores the answer, which happens before the resume is posted,
  // so await_resume always finds it set.
  std::optional<T> result;

  // Always suspends, so the work never runs inline on the main queue.
  bool await_ready() const noexcept { return false; }
  // The awaiter lives in the suspended coroutine frame, so capturing this stays valid until the
  // resume; posting the resume to the scheduler makes the code after co_await run on the main
  // queue, not on the step queue.
  void await_suspend(std::coroutine_handle<> handle) {
    queue.async([this, handle]() {
      result = work();
      scheduler.async([handle]() { handle.resume(); });
    });
  }
  // Moves the answer out; called once per co_await.
  T await_resume() { return std::move(*result); }
};

// A pid alone is not an identity because numbers are reused; pid and start time together are.
bool sameProcess(const ProcessInfo& a, const ProcessInfo& b) { return a.pid == b.pid && a.startTime == b.startTime; }

// The path as the file system resolves it, also for a destination that does not exist yet.
QString resolved(const QString& path) {
  // exists() follows links, so an existing path is fully canonicalised, links included.
  const QFileInfo info(path);
  if (info.exists()) return info.canonicalFilePath();
  // Example: /home/a/Applications/Zenquill.app missing but its parent present gives the parent's
  // canonical path plus /Zenquill.app; with the parent missing too, the plain absolute path is
  // returned unresolved.
  const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
  return parent.isEmpty() ? info.absoluteFilePath() : parent + QLatin1Char('/') + info.fileName();
}

// Why a payload cannot be installed; empty when it can.
QString payloadProblem(const DecodedManifest& manifest) {
  // An unreadable manifest gives its decode error as the reason.
  if (!manifest.manifest) return manifest.error;
  // Any readable bundle with another identifier is refused.
  if (manifest.manifest->identifier != QLatin1String(BundleManifest::kApplicationIdentifier)) {
    return QStringLiteral("it is not Zenquill");
  }
  return {};
}

// The added slash keeps siblings apart: /opt/Zenquill.app2 is not inside /opt/Zenquill.app, but
// /opt/Zenquill.app/x is.
bool isInside(const QString& inner, const QString& outer) { return inner.startsWith(outer + QLatin1Char('/')); }

// Example: pids 12 and 40 give "[12, 40]"; an empty list gives "[]".
QString pidList(const QList<ProcessInfo>& processes) {
  QStringList pids;
  for (const ProcessInfo& process : processes) pids << QString::number(process.pid);
  return QLatin1Char('[') + pids.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

// Falls through to an empty title only for a value outside the four cases.
QString InstallerWorkflow::title(Step step) {
  switch (step) {
    case Step::stopRunningInstances:
      return QStringLiteral("Preparing to install");
    case Step::copyApp:
      return QStringLiteral("Installing Zenquill");
    case Step::configureLaunchAgent:
      return QStringLiteral("Adding to Login Items");
    case Step::launchApp:
      return QStringLiteral("Starting Zenquill");
  }
  return {};
}

// Launching is not part of the sequence; it runs separately through launchInstalledApplication
// after run() completes.
QList<InstallerWorkflow::Step> InstallerWorkflow::installationSequence() {
  return {Step::stopRunningInstances, Step::copyApp, Step::configureLaunchAgent};
}

// Example: a failed status with message "disk full" gives failed("disk full").
QString InstallerWorkflow::Status::text() const {
  switch (kind) {
    case Kind::failed:
      return QStringLiteral("failed(\"%1\")").arg(message);
    case Kind::pending:
      return QStringLiteral("pending");
    case Kind::inProgress:
      return QStringLiteral("inProgress");
    case Kind::completed:
      return QStringLiteral("completed");
  }
  return {};
}

// out_ is taken from the moved-in services_, not from the moved-from parameter.
InstallerWorkflow::InstallerWorkflow(Services services) : services_(std::move(services)), out_(services_.output) {}

// T is whatever the work returns, here always std::optional<InstallerError>; the work is wrapped
// in a std::function for the awaiter.
template <typename Work>
auto InstallerWorkflow::onStepQueue(Work work) {
  using T = decltype(work());
  return StepQueueAwaiter<T>{*services_.stepQueue, *services_.scheduler, std::move(work), std::nullopt};
}

// Returns at once after the task's first suspension; progress and completion are later called on
// the main queue.
void InstallerWorkflow::run(Progress progress, Completion completion) {
  out_.record(QStringLiteral("InstallerWorkflow.run() called"));
  // The task runs to its first wait here and finishes on the main queue; nothing keeps it but
  // its own frame.
  performRun(std::move(progress), std::move(completion));
}

// Each step is announced inProgress, then reported completed or failed; the first fatal failure
// ends the run with that error, otherwise the completion gets no error.
QCoro::Task<> InstallerWorkflow::performRun(Progress progress, Completion completion) {
  // The sequence is fixed, so steps always run in this order and copyApp sees the copies already
  // stopped.
  for (const Step step : installationSequence()) {
    progress(step, Status{Status::Kind::inProgress, {}});
    std::optional<InstallerError> error;
    switch (step) {
      case Step::stopRunningInstances:
        // A person's running copy is only stopped for an install that can go ahead.
        error = co_await onStepQueue([this]() { return checkBeforeStopping(); });
        // Stopping runs on the main queue because it sleeps on the scheduler between checks.
        if (!error) co_await terminateRunningZenquillInstances();
        break;
      case Step::copyApp:
        error = co_await onStepQueue([this]() { return copyApplication(); });
        break;
      case Step::configureLaunchAgent:
        // The menu entry goes first and its problems are only logged; only the autostart result
        // decides the step.
        error = co_await onStepQueue([this]() {
          addApplicationMenuEntry();
          return configureLaunchAgent();
        });
        break;
      case Step::launchApp:
        // Not reached from installationSequence.
        break;
    }
    if (!error) {
      progress(step, Status{Status::Kind::completed, {}});
      continue;
    }
    // Reported before deciding fatality, so for the autostart step the progress callback sees two
    // failed statuses in a row, the second carrying the non-fatal notice.
    progress(step, Status::failed(error->readableDescription()));
    // An autostart failure does not stop the run: the loop continues and the completion still gets
    // no error.
    if (step == Step::configureLaunchAgent) {
      // Without the entry Zenquill still runs now; it only will not start at the next login.
      out_.printAndRecord(QStringLiteral("performRun() launch agent registration failed (non-fatal): ") +
                          error->localizedDescription());
      progress(step, Status::failed(QString::fromLatin1(kNonFatalAgentNotice)));
      continue;
    }
    // Any other failure first restarts what this run stopped, so the person is not left without
    // the copy they had running.
    restartStoppedCopies();
    completion(error);
    co_return;
  }
  completion(std::nullopt);
}

// ---- stopping running copies

std::optional<InstallerError> InstallerWorkflow::checkBeforeStopping() {
  // A missing payload is reported by the copy step as always (the stopped copies start again).
  const QString payload = services_.settings.payload();
  // Returning no error here still lets the stop happen; copyApplication then reports
  // payloadNotFound and the restart undoes the stop.
  if (!QFileInfo::exists(payload)) return std::nullopt;
  // An unusable payload is refused before anything is stopped, so nothing needs restarting.
  const QString invalid = payloadProblem(BundleManifest::read(payload));
  if (!invalid.isEmpty()) {
    out_.record(QStringLiteral("checkBeforeStopping() payload is not a usable bundle: ") + invalid);
    return InstallerError(Code::payloadInvalid, invalid);
  }
  // Where the copy step will put it, without its write probe: the person's folder when it is one.
  const QString userFolder = platform::Paths::home() + QLatin1Char('/') + QLatin1String(kUserApplicationsFolder);
  const QFileInfo folder(userFolder);
  const QString planned = folder.isDir() && folder.isWritable()
                              ? userFolder + QLatin1Char('/') + QLatin1String(InstallerSettings::kBundleName)
                              : services_.settings.systemDestination();
  // A foreign bundle at the planned place also fails the step before any copy is stopped.
  return refuseForeignDestination(planned);
}

std::optional<InstallerError> InstallerWorkflow::refuseForeignDestination(const QString& destination) {
  // isSymLink catches a dangling link, which exists() reports as missing because it follows the
  // link.
  if (!QFileInfo::exists(destination) && !QFileInfo(destination).isSymLink()) return std::nullopt;
  // A readable manifest with our identifier means the destination may be replaced.
  const auto manifest = BundleManifest::read(destination);
  if (manifest.manifest && manifest.manifest->identifier == QLatin1String(BundleManifest::kApplicationIdentifier)) {
    return std::nullopt;
  }
  // The log tells apart a readable bundle with another identifier from one whose manifest could
  // not be read (its decode error is shown).
  out_.record(QStringLiteral("refuseForeignDestination() not a Zenquill bundle, left as it is: ") + destination +
              QStringLiteral(" (") + (manifest.manifest ? QStringLiteral("another identifier") : manifest.error) +
              QLatin1Char(')'));
  return InstallerError(Code::destinationNotOurs, destination);
}

// Several stopped processes of one program start that program once; entries with no known
// executable are skipped.
void InstallerWorkflow::restartStoppedCopies() {
  QStringList programs;
  for (const ProcessInfo& process : stopped_) {
    if (!process.executable.isEmpty() && !programs.contains(process.executable)) programs << process.executable;
  }
  for (const QString& program : programs) {
    // Started with no arguments, whatever arguments the stopped process had.
    const platform::ApplicationLauncher::Result started = services_.launcher->startDetached(program, {});
    if (started.pid) {
      out_.record(QStringLiteral("performRun() started again the copy stopped before the failed install: ") + program);
    } else {
      out_.record(QStringLiteral("performRun() could not start again the copy stopped before the failed install: ") +
                  program + QStringLiteral(": ") + started.error);
    }
  }
  // Cleared so a later call cannot start the same copies a second time.
  stopped_.clear();
}

// Keeps only noted processes that are still the same process; one no longer in the table counts as
// ended.
QList<ProcessInfo> InstallerWorkflow::stillRunning(const QList<ProcessInfo>& noted) {
  QList<ProcessInfo> running;
  for (const ProcessInfo& process : noted) {
    // The same pid with another start time is a new process that merely got the number.
    const auto now = services_.processes->process(process.pid);
    if (now && sameProcess(*now, process)) running << process;
  }
  return running;
}

QCoro::Task<> InstallerWorkflow::terminateRunningZenquillInstances() {
  platform::Scheduler& scheduler = *services_.scheduler;
  ProcessTable& processes = *services_.processes;
  // The copies to stop are noted once; every later check looks only at these, never at processes
  // started meanwhile.
  const QList<ProcessInfo> noted = RunningCopies(processes, services_.lockHolder).find();
  if (noted.isEmpty()) {
    out_.record(QStringLiteral("terminateRunningZenquillInstances() no running instances"));
    co_return;
  }
  for (const ProcessInfo& process : noted) {
    out_.record(QStringLiteral("terminateRunningZenquillInstances() requesting terminate PID %1").arg(process.pid));
    // A polite request first, giving each copy the chance to exit on its own.
    processes.signal(process, ProcessTable::Signal::Terminate);
  }
  // Checks before each sleep, so the loop ends at once when all have exited, and waits at most
  // about kTerminateDeadline plus one poll interval.
  const platform::Millis start = scheduler.now();
  while (scheduler.now() - start < kTerminateDeadline) {
    if (stillRunning(noted).isEmpty()) break;
    co_await scheduler.sleep(kTerminatePollInterval);
  }
  // Only survivors of the deadline get the kill signal.
  for (const ProcessInfo& process : stillRunning(noted)) {
    out_.record(QStringLiteral("terminateRunningZenquillInstances() force terminate PID %1").arg(process.pid));
    // The table checks the start time once more as it signals: a pid reused since is spared.
    processes.signal(process, ProcessTable::Signal::Kill);
  }
  // Gives killed processes time to vanish from the table before the final check.
  co_await scheduler.sleep(kTerminateSettleDelay);
  const QList<ProcessInfo> remaining = stillRunning(noted);
  // Only processes that really ended go into stopped_, so the restart after a failure does not
  // start a second copy beside a survivor.
  for (const ProcessInfo& process : noted) {
    if (!remaining.contains(process)) stopped_ << process;
  }
  // Survivors are only logged; the step does not fail for them.
  if (!remaining.isEmpty()) {
    out_.record(QStringLiteral("terminateRunningZenquillInstances() some PIDs did not terminate: ") +
                pidList(remaining));
  }
}

// ---- installing the bundle (step queue)

std::optional<QString> InstallerWorkflow::locatePayloadApplication() {
  const QString& installer = services_.settings.installerExecutable;
  out_.record(QStringLiteral("locatePayloadApplication() searching for payload: ") +
              QLatin1String(InstallerSettings::kBundleName));
  // Logs the installer's own path, the folder the payload is looked for in.
  out_.record(QStringLiteral("locatePayloadApplication() bundle URL: ") + installer);
  // Only the bundle beside the installer: the distribution folder holds exactly these two.
  const QString sibling = services_.settings.payload();
  out_.record(QStringLiteral("locatePayloadApplication() checking sibling location: ") + sibling);
  // Only existence is checked here; whether it is a usable bundle is decided in copyApplication.
  if (QFileInfo::exists(sibling)) {
    out_.record(QStringLiteral("locatePayloadApplication() found payload at sibling location"));
    return sibling;
  }
  out_.record(QStringLiteral("locatePayloadApplication() payload not found in any location"));
  return std::nullopt;
}

// Chooses the user's folder only when a probe file can be written there and removed again;
// otherwise the system destination.
QString InstallerWorkflow::installedApplicationURL() {
  const QString folder = platform::Paths::home() + QLatin1Char('/') + QLatin1String(kUserApplicationsFolder);
  // A missing folder or a non-folder skips the probe and goes straight to the system destination.
  if (QFileInfo(folder).isDir()) {
    const QString probe = folder + QLatin1Char('/') + QLatin1String(kWriteProbeName);
    QSaveFile file(probe);
    QString error;
    // QSaveFile writes to a temporary file and renames it on commit, so success shows the folder
    // accepts new files, not just that the name is writable.
    if (file.open(QIODevice::WriteOnly) && file.write(kWriteProbeText) >= 0 && file.commit()) {
      if (QFile::remove(probe)) {
        out_.record(QStringLiteral("installedApplicationURL() using user Applications directory"));
        return folder + QLatin1Char('/') + QLatin1String(InstallerSettings::kBundleName);
      }
      // A probe that was written but cannot be removed also counts as an unusable folder.
      error = QStringLiteral("cannot remove %1").arg(probe);
    } else {
      // errorString covers whichever of open, write or commit failed.
      error = file.errorString();
    }
    out_.record(QStringLiteral("installedApplicationURL() user Applications directory not writable: ") + error);
  }
  // The user's Applications folder is never created: its absence means "install for everyone".
  out_.record(QStringLiteral("installedApplicationURL() falling back to system Applications directory"));
  return services_.settings.systemDestination();
}

std::optional<InstallerError> InstallerWorkflow::copyApplication() {
  out_.record(QStringLiteral("copyApplication() started"));
  // Only existence of the sibling bundle is checked here; its contents are checked below.
  const std::optional<QString> payload = locatePayloadApplication();
  if (!payload) {
    out_.record(QStringLiteral("copyApplication() failed: payload not found"));
    return InstallerError(Code::payloadNotFound);
  }
  out_.record(QStringLiteral("copyApplication() found payload at: ") + *payload);
  // Decided here, once: the later steps and the launch use this very place.
  destination_ = installedApplicationURL();
  out_.record(QStringLiteral("copyApplication() destination: ") + destination_);
  // Each interrupted run leaves a whole hidden copy beside the destination.
  for (const QString& stale : BundleInstall::removeStaleStaging(destination_)) {
    out_.record(QStringLiteral("copyApplication() removed a stale staging copy: ") + stale);
  }

  // The same check as before stopping, run again here because the earlier step lets a missing
  // payload through.
  const auto payloadManifest = BundleManifest::read(*payload);
  const QString invalid = payloadProblem(payloadManifest);
  if (!invalid.isEmpty()) {
    out_.record(QStringLiteral("copyApplication() failed: payload is not a usable bundle: ") + invalid);
    return InstallerError(Code::payloadInvalid, invalid);
  }
  // Both sides are resolved through links, so two spellings of one place compare equal.
  const QString payloadPath = resolved(*payload);
  const QString destinationPath = resolved(destination_);
  // Example: an installer sitting in /home/a/Applications finds its payload at
  // /home/a/Applications/Zenquill.app, which is also the destination.
  if (payloadPath == destinationPath) {
    // Run from the installed bundle itself: it is in place already, and removing it would
    // remove the only copy.
    out_.record(QStringLiteral("copyApplication() payload is the installed app, nothing to copy"));
    return std::nullopt;
  }
  // Example: payload /opt/Zenquill.app/x/Zenquill.app and destination /opt/Zenquill.app; replacing
  // the destination would destroy the source mid-copy.
  if (isInside(payloadPath, destinationPath) || isInside(destinationPath, payloadPath)) {
    out_.record(QStringLiteral("copyApplication() failed: payload and destination lie one inside the other"));
    return InstallerError(Code::installLocationConflict, *payload + QStringLiteral(" and ") + destination_);
  }
  if (QFileInfo::exists(destination_) || QFileInfo(destination_).isSymLink()) {
    // Anything there that is not a Zenquill bundle is refused and left untouched.
    if (auto refusal = refuseForeignDestination(destination_)) return refusal;
    out_.record(QStringLiteral(
        "copyApplication() existing app found at destination, it is replaced once the copy is complete"));
  } else {
    out_.record(QStringLiteral("copyApplication() no existing app at destination"));
  }

  out_.record(QStringLiteral("copyApplication() attempting regular copy (no privileges required)"));
  // The outcome carries an error, or a leftover path when the replaced bundle could not be
  // removed.
  BundleInstall::Outcome outcome = BundleInstall::install(*payload, destination_);
  // Only a permission error at a non-system destination triggers the retry; other errors fall
  // through to the checks below.
  if (outcome.error && outcome.error->isPermission() && destination_ != services_.settings.systemDestination()) {
    // Something at the person's destination they may not replace (an older copy root made): the
    // administrator route, which only ever installs to the system destination. The copy that is
    // there is left as it is.
    out_.record(QStringLiteral("copyApplication() permission error at the user destination, taking the "
                               "administrator route to the system destination: ") +
                outcome.error->message);
    // From here on destination_ is the system destination for every later step and the launch.
    destination_ = services_.settings.systemDestination();
    out_.record(QStringLiteral("copyApplication() destination: ") + destination_);
    // The system destination gets the same foreign-bundle refusal before it is replaced.
    if (auto refusal = refuseForeignDestination(destination_)) return refusal;
    outcome = BundleInstall::install(*payload, destination_);
  }
  if (!outcome.error) {
    // A leftover replaced bundle is logged but does not fail the install.
    if (!outcome.leftover.isEmpty()) {
      out_.record(QStringLiteral("copyApplication() could not remove the replaced app: ") + outcome.leftover);
    }
    out_.record(QStringLiteral("copyApplication() clearing quarantine attributes"));
    // Quarantine problems are only logged here; they never fail the step.
    clearQuarantineAttributesSync(destination_);
    const auto installed = BundleManifest::read(destination_);
    // The whole manifest must equal the payload's; payloadManifest.manifest is known present
    // because payloadProblem passed.
    if (!installed.manifest || *installed.manifest != *payloadManifest.manifest) {
      out_.record(QStringLiteral("copyApplication() copy verification failed - destination does not hold the payload"));
      return InstallerError(Code::fileSystem,
                            QStringLiteral("The copied bundle at %1 does not match the payload.").arg(destination_));
    }
    out_.record(QStringLiteral("copyApplication() regular copy succeeded"));
    return std::nullopt;
  }
  // Anything but a permission error ends the step as a file-system error without asking for
  // privileges.
  if (!outcome.error->isPermission()) {
    out_.record(QStringLiteral("copyApplication() unexpected error during regular copy: ") + outcome.error->message);
    return InstallerError(Code::fileSystem, outcome.error->message);
  }
  // Reached only with a permission error while destination_ is the system destination, either
  // first time or after the retry, which is the one place the privileged copy accepts.
  out_.record(QStringLiteral("copyApplication() permission error during regular copy, will require privileged copy"));
  out_.record(QStringLiteral("copyApplication() attempting privileged copy"));
  PrivilegedCopyExecutor executor(*services_.elevation, services_.settings.installerExecutable, out_);
  // The executor's own error is passed up as it is; its copy is not verified against the manifest
  // here.
  if (auto error = executor.copyApplication(*payload, destination_)) return error;
  out_.record(QStringLiteral("copyApplication() privileged copy completed successfully"));
  return std::nullopt;
}

void InstallerWorkflow::clearQuarantineAttributesSync(const QString& bundle) {
  // Logs the result and nothing else; the caller goes on whatever happened.
  const Quarantine::Result result = Quarantine::clear(*services_.attributes, bundle);
  switch (result.kind) {
    case Quarantine::Result::Kind::cleared:
      out_.record(QStringLiteral("clearQuarantineAttributesSync() successfully cleared attributes"));
      break;
    case Quarantine::Result::Kind::absent:
      out_.record(QStringLiteral("clearQuarantineAttributesSync() no quarantine attributes found"));
      break;
    case Quarantine::Result::Kind::failed:
      out_.record(QStringLiteral("clearQuarantineAttributesSync() failed: ") + result.text);
      break;
  }
}

// ---- the autostart entry (step queue)

std::optional<InstallerError> InstallerWorkflow::configureLaunchAgent() {
  // The program path comes from the installed bundle's manifest, so it points at the copy just
  // made.
  const auto manifest = BundleManifest::read(destination_);
  const QFileInfo program(manifest.manifest ? manifest.manifest->executablePath(destination_) : QString());
  // The entry needs an existing executable file; otherwise the step fails with executableNotFound.
  if (!manifest.manifest || !program.isFile() || !program.isExecutable()) {
    return InstallerError(Code::executableNotFound);
  }
  const QString entry = platform::Paths::autostartEntry();
  // Computes the new entry text without writing; an error, a leftAlone reason or notes come back
  // alongside it.
  const AutostartEntry::Content content = AutostartEntry::updated(entry, program.filePath());
  // A failure to compute the entry fails the step, which performRun then treats as non-fatal.
  if (!content.error.isEmpty()) return InstallerError(Code::launchAgentRegistrationFailed, content.error);
  // A non-empty leftAlone keeps the existing entry unwritten and still counts as success.
  if (!content.leftAlone.isEmpty()) {
    // The person's entry, with their start-at-login choice, is worth more than our program path.
    out_.printAndRecord(QStringLiteral("configureLaunchAgent() left the autostart entry at ") + entry +
                        QStringLiteral(" as it is: ") + content.leftAlone);
    return std::nullopt;
  }
  // Each note is both printed and recorded so the person sees it.
  for (const QString& note : content.notes) {
    out_.printAndRecord(QStringLiteral("configureLaunchAgent() the autostart entry at ") + entry +
                        QStringLiteral(": ") + note);
  }
  // The write is the last point where the step can fail.
  if (auto error = AutostartEntry::write(entry, content.text)) {
    return InstallerError(Code::launchAgentRegistrationFailed, *error);
  }
  // merged tells whether an existing entry was kept with only its program updated or a new entry
  // was written.
  out_.record((content.merged ? QStringLiteral("configureLaunchAgent() kept the autostart entry at %1, only its "
                                               "program brought up to date")
                              : QStringLiteral("configureLaunchAgent() new autostart entry at %1"))
                  .arg(entry));
  out_.record(QStringLiteral("configureLaunchAgent() wrote plist (bootstrap deferred until after first launch)"));
  return std::nullopt;
}

// Only logs whether the entry is in place; called after the launch has been verified.
void InstallerWorkflow::loadLaunchAgent() {
  // The desktop reads autostart entries itself at login; there is no service to hand it to.
  const QString entry = platform::Paths::autostartEntry();
  if (!QFileInfo(entry).isFile()) {
    out_.record(QStringLiteral("loadLaunchAgent() plist not found at ") + entry);
    return;
  }
  // Say what happened: the entry is in place, and nothing was loaded (there is nothing to load).
  out_.record(QStringLiteral("loadLaunchAgent() autostart entry in place at ") + entry +
              QStringLiteral("; the desktop starts Zenquill from it at login, nothing is loaded now"));
}

// ---- the application menu entry (step queue)

void InstallerWorkflow::addApplicationMenuEntry() {
  // Without it Zenquill still runs and starts at login; it is only missing from the menu.
  const auto manifest = BundleManifest::read(destination_);
  // A bundle without a readable manifest gets no icon and no menu entry, without any log line.
  if (!manifest.manifest) return;
  // An icon failure does not stop the menu entry from being written.
  if (auto error = ApplicationIcon::install(destination_)) {
    out_.record(QStringLiteral("addApplicationMenuEntry() could not install the icon (non-fatal): ") + *error);
  } else {
    out_.record(QStringLiteral("addApplicationMenuEntry() icon in place at ") + ApplicationIcon::path());
  }
  // The menu entry points at the executable inside the installed bundle.
  const ApplicationMenuEntry::Outcome outcome =
      ApplicationMenuEntry::install(manifest.manifest->executablePath(destination_));
  // An error ends the method with a log line; the step's result is unaffected.
  if (!outcome.error.isEmpty()) {
    out_.record(QStringLiteral("addApplicationMenuEntry() failed (non-fatal): ") + outcome.error);
    return;
  }
  // A non-empty leftAlone keeps the person's existing menu entry and skips the notes.
  if (!outcome.leftAlone.isEmpty()) {
    out_.printAndRecord(QStringLiteral("addApplicationMenuEntry() left the application menu entry at ") +
                        ApplicationMenuEntry::path() + QStringLiteral(" as it is: ") + outcome.leftAlone);
    return;
  }
  for (const QString& note : outcome.notes) {
    out_.printAndRecord(QStringLiteral("addApplicationMenuEntry() the application menu entry at ") +
                        ApplicationMenuEntry::path() + QStringLiteral(": ") + note);
  }
  out_.record(QStringLiteral("addApplicationMenuEntry() wrote ") + ApplicationMenuEntry::path());
}

// ---- launching and verifying (main queue)

void InstallerWorkflow::launchInstalledApplication(Completion completion) { launchAndVerify(std::move(completion)); }

// Returns true when attributes were cleared or none were present; false only for a failure, with
// *error set, so error must be non-null.
bool InstallerWorkflow::clearQuarantineAttributes(const QString& bundle, QString* error) {
  out_.printAndRecord(QStringLiteral("clearQuarantineAttributes() clearing quarantine for: ") + bundle);
  const Quarantine::Result result = Quarantine::clear(*services_.attributes, bundle);
  if (result.kind == Quarantine::Result::Kind::cleared) {
    out_.printAndRecord(QStringLiteral("clearQuarantineAttributes() successfully cleared quarantine attributes"));
    return true;
  }
  out_.printAndRecord(QStringLiteral("clearQuarantineAttributes() xattr command failed with status %1: %2")
                          .arg(result.code)
                          .arg(result.text));
  // Absence is not a failure: the caller launches as if cleared.
  if (result.kind == Quarantine::Result::Kind::absent) {
    out_.print(QStringLiteral(
        "clearQuarantineAttributes() no quarantine attributes found (this is expected for some installs)"));
    out_.record(QStringLiteral("clearQuarantineAttributes() no quarantine attributes found"));
    return true;
  }
  *error = QStringLiteral("Failed to clear quarantine attributes: ") + result.text;
  return false;
}

// A process counts when it runs the installed executable and is either the pid just launched or
// one not seen before the launch; an empty installedExecutable_ gives an empty list.
QList<ProcessInfo> InstallerWorkflow::launchedCopies() {
  QList<ProcessInfo> found;
  for (const ProcessInfo& process : services_.processes->userProcesses()) {
    if (installedExecutable_.isEmpty() || process.executable != installedExecutable_) continue;
    const bool launched = launchedPid_ && process.pid == *launchedPid_;
    // Example: pid 100 running before, launch returns 200, later 100, 200 and 250 run the program:
    // 200 and 250 count, 100 does not.
    const bool ranBefore = std::any_of(runningBeforeLaunch_.begin(), runningBeforeLaunch_.end(),
                                       [&](const ProcessInfo& old) { return sameProcess(old, process); });
    if (launched || !ranBefore) found << process;
  }
  return found;
}

bool InstallerWorkflow::verifyAppLaunch() {
  out_.printAndRecord(QStringLiteral("verifyAppLaunch() checking if Zenquill is running after launch"));
  // Uses the same filter as launchedCopies, so copies running before the launch never make this
  // succeed.
  const qsizetype count = launchedCopies().size();
  if (count > 0) {
    out_.print(QStringLiteral("verifyAppLaunch() SUCCESS: found %1 Zenquill process(es) running").arg(count));
    out_.record(QStringLiteral("verifyAppLaunch() found %1 Zenquill process(es) running").arg(count));
    return true;
  }
  out_.printAndRecord(QStringLiteral("verifyAppLaunch() Zenquill not found running after launch attempt"));
  return false;
}

// Same test as verifyAppLaunch, with more printed detail.
bool InstallerWorkflow::verifyZenquillLaunch() {
  out_.print(QStringLiteral("verifyZenquillLaunch() called"));
  out_.record(QStringLiteral("verifyZenquillLaunch() checking if Zenquill is running"));
  out_.print(QStringLiteral("verifyZenquillLaunch() found %1 total running apps")
                 .arg(services_.processes->userProcesses().size()));
  const QList<ProcessInfo> copies = launchedCopies();
  // Prints one line per found copy, each with the fixed name and identifier.
  for (qsizetype i = 0; i < copies.size(); ++i) {
    out_.print(QStringLiteral("verifyZenquillLaunch() found Zenquill app: %1 with bundle ID: %2")
                   .arg(QLatin1String(kApplicationName), QLatin1String(BundleManifest::kApplicationIdentifier)));
  }
  if (!copies.isEmpty()) {
    out_.print(
        QStringLiteral("verifyZenquillLaunch() SUCCESS: found %1 Zenquill process(es) running").arg(copies.size()));
    out_.record(QStringLiteral("verifyZenquillLaunch() found %1 Zenquill process(es) running").arg(copies.size()));
    return true;
  }
  out_.print(QStringLiteral("verifyZenquillLaunch() no apps found with bundle ID ai.zenquill.mac"));
  out_.record(QStringLiteral("verifyZenquillLaunch() no Zenquill processes found running"));
  return false;
}

// Launches the installed program, then confirms it over up to three checks spaced by scheduler
// sleeps; each path ends in exactly one completion call.
QCoro::Task<> InstallerWorkflow::launchAndVerify(Completion completion) {
  platform::Scheduler& scheduler = *services_.scheduler;
  // A copy of destination_ taken at the start, used across all later waits.
  const QString bundle = destination_;
  out_.print(QStringLiteral("launchInstalledApplication() called with URL: ") + bundle);
  // destination_ is empty when no copy step ran in this workflow.
  if (bundle.isEmpty() || !QFileInfo::exists(bundle)) {
    out_.print(QStringLiteral("launchInstalledApplication() app not found at path: ") + bundle);
    completion(InstallerError(Code::payloadNotFound));
    co_return;
  }
  out_.printAndRecord(QStringLiteral("launchInstalledApplication() launching Zenquill from ") + bundle);
  QString quarantineError;
  // A quarantine failure is logged but the launch is still tried; it only changes the wording of a
  // later launch failure.
  const bool quarantineCleared = clearQuarantineAttributes(bundle, &quarantineError);
  if (quarantineCleared) {
    out_.print(QStringLiteral("launchInstalledApplication() quarantine attributes cleared, launching app"));
    out_.record(QStringLiteral("launchInstalledApplication() quarantine attributes cleared successfully"));
  } else {
    out_.printAndRecord(QStringLiteral("launchInstalledApplication() failed to clear quarantine attributes: ") +
                        quarantineError);
  }
  // Captures by reference; the locals live in the coroutine frame, so it is still usable after the
  // sleeps below.
  const auto launchFailed = [&](const QString& description) {
    out_.printAndRecord((quarantineCleared ? QStringLiteral("launchInstalledApplication() launch command failed: ")
                                           : QStringLiteral("launchInstalledApplication() launch command failed after "
                                                            "quarantine clear failure: ")) +
                        description);
    completion(
        InstallerError(Code::launchFailed, QStringLiteral("Failed to launch Zenquill application: ") + description));
  };

  out_.printAndRecord(QStringLiteral("launchWithOpenCommand() launching app at: ") + bundle);
  const auto manifest = BundleManifest::read(bundle);
  if (!manifest.manifest) {
    const QString description = InstallerError(Code::executableNotFound).readableDescription();
    out_.printAndRecord(QStringLiteral("launchWithOpenCommand() failed to execute open command: ") + description);
    launchFailed(description);
    co_return;
  }
  const QString program = manifest.manifest->executablePath(bundle);
  // Canonical so it compares with the executable paths launchedCopies reads from the process
  // table.
  installedExecutable_ = QFileInfo(program).canonicalFilePath();
  // With the snapshot and pid cleared, launchedCopies treats every matching process as new, so the
  // next line records all copies already running.
  runningBeforeLaunch_.clear();
  launchedPid_.reset();
  runningBeforeLaunch_ = launchedCopies();  // nothing is launched yet: every process of the program
  // Started directly with no arguments, from the path inside the bundle.
  const platform::ApplicationLauncher::Result started = services_.launcher->startDetached(program, {});
  if (!started.pid) {
    out_.printAndRecord(QStringLiteral("launchWithOpenCommand() failed to execute open command: ") + started.error);
    launchFailed(started.error);
    co_return;
  }
  // Recorded so the launched process counts even if its pid matched one in the snapshot.
  launchedPid_ = started.pid;
  out_.print(QStringLiteral("launchWithOpenCommand() open command succeeded, waiting for app to start..."));
  out_.record(QStringLiteral("launchWithOpenCommand() open command succeeded, waiting for app to start"));

  // The first check fails the launch outright when no new copy is seen.
  co_await scheduler.sleep(kFirstCheckDelay);
  if (!verifyAppLaunch()) {
    launchFailed(QStringLiteral("Application launched but did not start running"));
    co_return;
  }
  out_.print(QStringLiteral("launchInstalledApplication() waiting 3 seconds before verification"));
  co_await scheduler.sleep(kVerificationDelay);
  out_.print(QStringLiteral("launchInstalledApplication() calling verifyZenquillLaunch"));
  // A failed second check is not final: one more wait and count decide.
  if (!verifyZenquillLaunch()) {
    out_.record(QStringLiteral("verifyZenquillLaunch() no processes found, waiting additional 3 seconds"));
    co_await scheduler.sleep(kFinalCheckDelay);
    // The final count uses the same filter as the earlier checks.
    const qsizetype count = launchedCopies().size();
    if (count == 0) {
      out_.record(QStringLiteral("verifyZenquillLaunch() final check failed - Zenquill did not launch successfully"));
      completion(InstallerError(Code::launchFailed,
                                QStringLiteral("Zenquill application failed to launch after installation")));
      co_return;
    }
    out_.record(QStringLiteral("verifyZenquillLaunch() final check found %1 Zenquill process(es)").arg(count));
  }
  // Reached only when a check found at least one new copy.
  loadLaunchAgent();
  completion(std::nullopt);
}

}  // namespace zq::installer
