#pragma once

#include <QHash>
#include <QString>

#include "app/activity/ActivityServices.h"
#include "app/activity/DiscoveryLaunchTile.h"

namespace zq {

// What the page's views share: the services and the installed applications of the last reload.
struct ActivityPageContext {
  ActivityServices& services;
  const QHash<QString, InstalledApp>& installed;
};

}  // namespace zq
