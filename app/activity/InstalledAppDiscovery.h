#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "app/activity/DiscoveryLaunchTile.h"
#include "platform/desktop/DesktopEntries.h"

namespace zq {

// Finds the installed applications for the activity window's list: every desktop entry that the
// desktop's menus show becomes a tile (named and drawn), newest file first. Caches nothing: each
// run reads a fresh index. Blocking; runs on a worker, never on the main thread.
class InstalledAppDiscovery {
 public:
  static constexpr int kTileIconSize = 32;

  using DrawIcon = std::function<QImage(const QString& icon, int size)>;
  // Whether a shown entry becomes a tile; a tile nobody keeps is not worth drawing.
  using KeepTile = std::function<bool(const QString& id)>;

  // `entries` lists each ID once (the user's folder winning over the system's).
  static DiscoveryResult discover(platform::DesktopEntries& entries, const DrawIcon& drawIcon,
                                  const KeepTile& keep = {});
  // The modification time of a file; nothing when it cannot be read.
  static std::optional<QDateTime> modificationTime(const QString& filePath);
  // Later first; a missing date counts as the distant past.
  static bool newerFirst(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);
};

}  // namespace zq
