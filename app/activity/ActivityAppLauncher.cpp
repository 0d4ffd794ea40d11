/*
 * Activates a running copy whose bundle identifier matches and that reports itself valid;
 * otherwise starts the installed entry for that identifier. An empty identifier, or one with no
 * installed entry, answers false without touching the workspace.
 */
#include "app/activity/ActivityAppLauncher.h"

#include "platform/x11/Workspace.h"

namespace zq {

bool ActivityAppLauncher::open(platform::Workspace& workspace, const QString& bundleId,
                               const QHash<QString, InstalledApp>& installed) {
  if (bundleId.isEmpty()) return false;
  for (const platform::RunningApplication& running : workspace.runningApplications()) {
    if (running.bundleIdentifier == bundleId && running.isValid()) return workspace.activate(running.processIdentifier);
  }
  const auto found = installed.constFind(bundleId);
  if (found == installed.cend()) return false;
  return workspace.openApplication(found->entry).launched;
}

}  // namespace zq
