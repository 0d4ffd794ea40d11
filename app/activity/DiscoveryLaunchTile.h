#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "platform/desktop/DesktopEntry.h"

namespace zq {

// One installed application that discovery found and drew.
struct DiscoveryLaunchTile {
  QUuid id;
  QString name;
  QImage icon;  // kTileIconSize square; the placeholder is drawn where this is null
  QString bundleIdentifier;
  std::optional<QDateTime> modifiedAt;
};

// An installed application as discovery read it, kept so the build step and the launch buttons
// never read desktop files on the main thread.
struct InstalledApp {
  platform::DesktopEntry entry;
  std::optional<QDateTime> modifiedAt;  // of the entry's file
};

// What one discovery run hands on: the shown entries as tiles, newest first, and every entry it
// read, by ID.
struct DiscoveryResult {
  QList<DiscoveryLaunchTile> tiles;
  QHash<QString, InstalledApp> installed;
};

}  // namespace zq
