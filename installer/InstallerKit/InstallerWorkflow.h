#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "installer/InstallerKit/InstallerError.h"
#include "installer/InstallerKit/InstallerOutput.h"
#include "installer/InstallerKit/InstallerSettings.h"
#include "installer/InstallerKit/RunningCopies.h"
#include "platform/desktop/ApplicationLauncher.h"
#include "platform/desktop/ExtendedAttributes.h"
#include "platform/desktop/PrivilegeElevation.h"
#include "platform/desktop/ProcessTable.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"

namespace zq::installer {

// Installs Zenquill without asking anything: stops running copies, puts the bundle in place,
// adds the autostart entry, then (launchInstalledApplication) starts the installed program and
// checks that it runs. Steps that block (copying, the authorization dialog, file writes) run on
// the step queue; everything else, and every callback, on the scheduler's main queue.
class InstallerWorkflow {
 public:
  enum class Step { stopRunningInstances, copyApp, configureLaunchAgent, launchApp };
  static QString title(Step step);
  // launchApp is not part of it: starting happens after the loop, without progress reports.
  static QList<Step> installationSequence();

  struct Status {
    enum class Kind { failed, pending, inProgress, completed };
    Kind kind = Kind::pending;
    QString message;  // for failed

    static Status failed(QString message) { return {Kind::failed, std::move(message)}; }
    // "inProgress", or failed("message") for a failure.
    QString text() const;
    bool operator==(const Status&) const = default;
  };
  using Progress = std::function<void(Step, const Status&)>;
  using Completion = std::function<void(const std::optional<InstallerError>&)>;

  static constexpr platform::Millis kTerminateDeadline{5000};
  static constexpr platform::Millis kTerminatePollInterval{200};
  static constexpr platform::Millis kTerminateSettleDelay{500};
  static constexpr platform::Millis kFirstCheckDelay{2000};
  static constexpr platform::Millis kVerificationDelay{3000};
  static constexpr platform::Millis kFinalCheckDelay{3000};
  static constexpr char kNonFatalAgentNotice[] =
      "Launch agent registration failed - app will still work but won't start at login";

  struct Services {
    platform::Scheduler* scheduler = nullptr;
    platform::SerialQueue* stepQueue = nullptr;
    platform::ProcessTable* processes = nullptr;
    platform::PrivilegeElevation* elevation = nullptr;
    platform::ApplicationLauncher* launcher = nullptr;
    platform::ExtendedAttributes* attributes = nullptr;
    RunningCopies::LockHolder lockHolder;  // the pid in the application's single-instance lock
    InstallerOutput output;
    InstallerSettings settings;
  };

  explicit InstallerWorkflow(Services services);

  // Returns at once; progress and completion arrive on the main queue, in order.
  void run(Progress progress, Completion completion);
  // After a successful run: starts the installed program and verifies it (completion on the main
  // queue; at once when the bundle is missing).
  void launchInstalledApplication(Completion completion);
  // Where the copy step put the bundle; decided once, in that step.
  const QString& destination() const { return destination_; }

 private:
  template <typename Work>
  auto onStepQueue(Work work);

  QCoro::Task<> performRun(Progress progress, Completion completion);
  // Step queue: what can be known to make the install fail before anything is stopped.
  std::optional<InstallerError> checkBeforeStopping();
  std::optional<InstallerError> refuseForeignDestination(const QString& destination);
  QCoro::Task<> terminateRunningZenquillInstances();
  // After a failed install: starts again the copies the install stopped.
  void restartStoppedCopies();
  QList<platform::ProcessInfo> stillRunning(const QList<platform::ProcessInfo>& noted);
  std::optional<InstallerError> copyApplication();
  std::optional<QString> locatePayloadApplication();
  QString installedApplicationURL();
  void clearQuarantineAttributesSync(const QString& bundle);
  std::optional<InstallerError> configureLaunchAgent();

  QCoro::Task<> launchAndVerify(Completion completion);
  bool clearQuarantineAttributes(const QString& bundle, QString* error);
  // Processes that show the launch worked: the launched one, alive and running the installed
  // program, and any process of that program that was not running before the launch.
  QList<platform::ProcessInfo> launchedCopies();
  bool verifyAppLaunch();
  bool verifyZenquillLaunch();
  void loadLaunchAgent();
  // The desktop's application menu lists the installed program (non-fatal when it cannot).
  void addApplicationMenuEntry();

  Services services_;
  const InstallerOutput& out_;
  QString destination_;
  QList<platform::ProcessInfo> stopped_;  // running copies this run stopped
  // The launch being verified.
  QString installedExecutable_;  // resolved, as /proc shows running programs
  std::optional<qint64> launchedPid_;
  QList<platform::ProcessInfo> runningBeforeLaunch_;
};

}  // namespace zq::installer
