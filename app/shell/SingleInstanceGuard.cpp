/*
 * Decides at start-up whether this process should keep running by searching the workspace's
 * running applications for another process with the same bundle identifier. The first such process
 * is activated, termination is requested, and the caller is told to stop.
 */
#include "app/shell/SingleInstanceGuard.h"

#include "platform/foundation/LogLine.h"
#include "platform/x11/Workspace.h"

namespace zq {

bool SingleInstanceGuard::checkSingleInstance(platform::Workspace& workspace,
                                              const std::function<void()>& requestTermination,
                                              const std::optional<QString>& bundleIdentifier,
                                              const QString& mainBundleIdentifier, qint64 ownProcessIdentifier) {
  // An identifier passed in takes precedence; an absent or empty one falls back to the main bundle
  // identifier.
  QString identifier = bundleIdentifier.value_or(QString());
  if (identifier.isEmpty()) identifier = mainBundleIdentifier;
  if (identifier.isEmpty()) {
    printLine(
        QStringLiteral("[SingleInstanceGuard] Could not determine bundle identifier, skipping single instance check"));
    // With no identifier there is nothing to compare, so start-up goes on unchecked.
    return true;
  }
  for (const platform::RunningApplication& application : workspace.runningApplications()) {
    // Entries with an empty identifier never match.
    if (application.bundleIdentifier.isEmpty() || application.bundleIdentifier != identifier) continue;
    // This process itself is skipped by process id, so it never counts as the other copy.
    if (application.processIdentifier == ownProcessIdentifier) continue;
    // Activating brings every window of that copy forward, ahead of other applications.
    workspace.activate(application.processIdentifier);
    if (requestTermination) requestTermination();
    return false;
  }
  return true;
}

}  // namespace zq
