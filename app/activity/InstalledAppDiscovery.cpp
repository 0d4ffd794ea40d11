/*
 * Reads every entry once. Each entry with an ID is kept in the installed table, hidden or not.
 * Only displayed entries that pass keep become tiles, and their icons are drawn only after that
 * check. Tiles are then ordered newest first.
 */
#include "app/activity/InstalledAppDiscovery.h"

#include <QFileInfo>
#include <algorithm>

namespace zq {

std::optional<QDateTime> InstalledAppDiscovery::modificationTime(const QString& filePath) {
  if (filePath.isEmpty()) return std::nullopt;
  const QFileInfo info(filePath);
  if (!info.exists()) return std::nullopt;
  const QDateTime modified = info.lastModified();
  if (!modified.isValid()) return std::nullopt;
  return modified;
}

bool InstalledAppDiscovery::newerFirst(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
  // An undated a never comes first, and two undated values compare equal, so the stable sort
  // leaves them in listing order.
  if (!a) return false;
  if (!b) return true;
  return *a > *b;
}

DiscoveryResult InstalledAppDiscovery::discover(platform::DesktopEntries& entries, const DrawIcon& drawIcon,
                                                const KeepTile& keep) {
  DiscoveryResult result;
  for (const platform::DesktopEntry& entry : entries.entries()) {
    if (entry.id.isEmpty()) continue;
    InstalledApp app{entry, modificationTime(entry.filePath)};
    result.installed.insert(entry.id, app);
    if (entry.noDisplay) continue;
    if (keep && !keep(entry.id)) continue;
    DiscoveryLaunchTile tile;
    // A fresh ID each run, so tiles from different runs never share one.
    tile.id = QUuid::createUuid();
    tile.name = entry.name;
    tile.icon = drawIcon ? drawIcon(entry.icon, kTileIconSize) : QImage();
    tile.bundleIdentifier = entry.id;
    tile.modifiedAt = app.modifiedAt;
    result.tiles.push_back(std::move(tile));
  }
  std::stable_sort(result.tiles.begin(), result.tiles.end(),
                   [](const DiscoveryLaunchTile& a, const DiscoveryLaunchTile& b) {
                     return newerFirst(a.modifiedAt, b.modifiedAt);
                   });
  return result;
}

}  // namespace zq
