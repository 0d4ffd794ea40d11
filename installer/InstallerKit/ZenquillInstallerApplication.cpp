#include "installer/InstallerKit/ZenquillInstallerApplication.h"

#include "installer/InstallerKit/StartMarker.h"
#include "platform/desktop/MountInfo.h"

namespace zq::installer {
namespace {

constexpr char kShell[] = "/bin/sh";
constexpr char kUnmountScript[] = "udisksctl unmount --block-device \"$1\"; exit 0";

}  // namespace

ZenquillInstallerApplication::ZenquillInstallerApplication(Services services) : services_(std::move(services)) {}

void ZenquillInstallerApplication::applicationDidFinishLaunching() {
  const InstallerOutput& out = services_.workflow.output;
  out.print(QStringLiteral("Zenquill Installer: applicationDidFinishLaunching called"));
  out.print(QStringLiteral("Zenquill Installer: Starting installation..."));
  writeStartMarker();
  workflow_ = std::make_unique<InstallerWorkflow>(services_.workflow);
  out.print(QStringLiteral("Zenquill Installer: Created workflow"));
  workflow_->run(
      [out](InstallerWorkflow::Step step, const InstallerWorkflow::Status& status) {
        out.print(QStringLiteral("Installation: %1 - %2").arg(InstallerWorkflow::title(step), status.text()));
      },
      [this](const std::optional<InstallerError>& error) { installationFinished(error); });
}

void ZenquillInstallerApplication::writeStartMarker() {
  // Other tools look for this file; whether it can be written does not matter to us.
  const QDateTime now = services_.workflow.scheduler->wallNow().toUTC();
  StartMarker::write(services_.workflow.settings.markerPath,
                     QStringLiteral("Installer started at %1 +0000\n")
                         .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                         .toUtf8());
}

void ZenquillInstallerApplication::installationFinished(const std::optional<InstallerError>& error) {
  const InstallerOutput& out = services_.workflow.output;
  if (error) {
    out.print(QStringLiteral("Installation failed: ") + error->readableDescription());
    finish(kExitFailed);
    return;
  }
  out.print(QStringLiteral("Installation completed successfully"));
  out.print(QStringLiteral("About to call launchInstalledApplication"));
  workflow_->launchInstalledApplication(
      [this](const std::optional<InstallerError>& result) { launchFinished(result); });
}

void ZenquillInstallerApplication::launchFinished(const std::optional<InstallerError>& error) {
  const InstallerOutput& out = services_.workflow.output;
  out.print(QStringLiteral("launchInstalledApplication completion called with result: ") +
            (error ? QStringLiteral("failure(%1)").arg(error->readableDescription()) : QStringLiteral("success")));
  if (error) {
    // The image stays mounted: the person may want to try again from it.
    out.print(QStringLiteral("Failed to launch application: ") + error->readableDescription());
    finish(kExitFailed);
    return;
  }
  out.print(QStringLiteral("Application launched successfully"));
  detachImageAndExit();
}

void ZenquillInstallerApplication::detachImageAndExit() {
  const InstallerOutput& out = services_.workflow.output;
  const QString self = services_.workflow.settings.installerExecutable;
  const auto mount = platform::MountInfo::mountHolding(platform::MountInfo::parse(services_.mountInfo()), self);
  if (!mount || !platform::MountInfo::isImage(*mount)) {
    out.print(QStringLiteral("Installer is not running from a disk image; nothing to unmount"));
    out.print(QStringLiteral("Exiting installer now"));
    finish(kExitSucceeded);
    return;
  }
  out.print(QStringLiteral("Scheduled DMG unmount"));
  out.print(QStringLiteral("Exiting installer now"));
  services_.drainLog();
  // Nothing of ours may keep the image busy: leave its folder and stop being its program.
  // Handed over for good: the installation succeeded whatever the unmount answers (an image still
  // busy, say, shows only its own message), so the status that ends this program stays 0. The
  // device reaches the command as a positional argument, never as shell text.
  const QString failure = services_.replacement->replace(
      QStringLiteral("/"), QString::fromLatin1(kShell),
      {QStringLiteral("-c"), QString::fromLatin1(kUnmountScript), QString::fromLatin1(kShell), mount->source});
  out.print(QStringLiteral("Failed to schedule cleanup: ") + failure);
  finish(kExitSucceeded);
}

void ZenquillInstallerApplication::finish(int status) {
  services_.drainLog();
  services_.exit(status);
}

}  // namespace zq::installer
