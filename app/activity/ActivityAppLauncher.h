#pragma once

#include <QHash>
#include <QString>

#include "app/activity/DiscoveryLaunchTile.h"

namespace zq {

namespace platform {
class Workspace;
}

// Brings an application forward for the activity page's "Open" and "Try in" buttons: a running
// copy with that identifier is activated, else its installed entry is started as the desktop
// starts it (never through a shell).
class ActivityAppLauncher {
 public:
  ActivityAppLauncher() = delete;

  // Answers whether a copy was activated or started.
  static bool open(platform::Workspace& workspace, const QString& bundleId,
                   const QHash<QString, InstalledApp>& installed);
};

}  // namespace zq
