/*
 * Records each application that comes to the front: it writes a log line and passes the identifier
 * and name to the record callback. start connects once to the workspace's activation signal and
 * logs whatever is already in front, so the first application counts without waiting for a switch.
 * Each later activation goes through handleActivation, which drops missing or invalid
 * applications, then logActivation.
 */
#include "app/shell/FocusLogger.h"

#include "platform/foundation/LogLine.h"
#include "platform/x11/Workspace.h"

namespace zq {

FocusLogger::FocusLogger(platform::Workspace& workspace, RecordBundleUsage recordBundleUsage, QObject* parent)
    : QObject(parent), workspace_(workspace), recordBundleUsage_(std::move(recordBundleUsage)) {}

void FocusLogger::start() {
  // Without this guard a second start would add a second connection, and every activation would be
  // logged and recorded twice.
  if (isRunning_) return;
  isRunning_ = true;
  // Never disconnected: the logger observes for the rest of the process.
  connect(&workspace_, &platform::Workspace::didActivateApplication, this,
          [this](const platform::RunningApplication& application) { handleActivation(application); });
  logLine("[ZQ-Mac][FocusLogger] Started observing app activations");
  if (std::optional<platform::RunningApplication> front = workspace_.frontmostApplication()) logActivation(*front);
}

void FocusLogger::handleActivation(const std::optional<platform::RunningApplication>& application) {
  logLine("[ZQ-Mac][FocusLogger] Received activation notification");
  if (!application || !application->isValid()) {
    logLine("[ZQ-Mac][FocusLogger] No app in notification userInfo");
    return;
  }
  logActivation(*application);
}

void FocusLogger::logActivation(const platform::RunningApplication& application) {
  const QString name = application.localizedName.isEmpty() ? QStringLiteral("Unknown") : application.localizedName;
  const QString id =
      application.bundleIdentifier.isEmpty() ? QStringLiteral("(no bundle id)") : application.bundleIdentifier;
  logLine(QStringLiteral("[ZQ-Mac][Focus] App activated: ") + name + QStringLiteral(" (") + id + QStringLiteral(")"));
  // An application without an identifier is still logged but never recorded. An empty name is
  // passed as no name rather than as an empty string.
  if (application.bundleIdentifier.isEmpty() || !recordBundleUsage_) return;
  std::optional<QString> localizedName;
  if (!application.localizedName.isEmpty()) localizedName = application.localizedName;
  recordBundleUsage_(application.bundleIdentifier, localizedName);
}

}  // namespace zq
