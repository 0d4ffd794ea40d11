#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/onboarding/LaunchTile.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/foundation/SerialQueue.h"

namespace zq::platform {
class DesktopEntries;
class Preferences;
class Scheduler;
}  // namespace zq::platform

namespace zq {

class TopAppsRegistry;

// Finds the launch tiles of the last onboarding step: the installed writing applications the
// top-apps catalogue knows (one tile per desktop-file ID, the first entry in XDG precedence
// winning), topped up with well-known defaults and the web editor when the scan finds few.
//
// Scans run on one serial queue of this object's; finished lists reach the caller on the main
// thread (Scheduler::async), sorted by the usage counts of that moment and with their icons drawn
// there (Qt icons belong to the GUI thread). The latest scan's list is kept for the whole process
// in `cachedTiles`, so a second visit of the step shows its tiles at once.
//
// The DesktopEntries given here is read on the scan queue only: give this object an index of its
// own rather than one the main thread also reads.
class LaunchTileDiscovery {
 public:
  using Completion = std::function<void(QList<LaunchTile>)>;

  // One row of the defaults: the tile's label and the desktop-file IDs tried, in order.
  struct DefaultApp {
    QString tileName;
    QStringList identifiers;
  };

  static const QString kNamesKey;       // "appDiscovery.names": identifier to the name last scanned
  static const QString kWebTileName;    // the web editor's tile label
  static const QUrl kWebTileAddress;    // its home page
  static const QString kWebTileSymbol;  // "globe"
  // A scan that finds fewer applications than this gets the default tiles added.
  static constexpr int kFewScannedTiles = 4;
  // The web tile is added when the defaults made at most this many tiles.
  static constexpr int kMostDefaultTilesWithWeb = 3;

  // The default applications, tried in order.
  static const QList<DefaultApp>& defaultApps();

  LaunchTileDiscovery(platform::DesktopEntries& desktopEntries, const TopAppsRegistry& topApps,
                      platform::Preferences& preferences, platform::Scheduler& scheduler,
                      platform::SerialQueue::Mode queueMode = platform::SerialQueue::Mode::Threaded);
  ~LaunchTileDiscovery();
  LaunchTileDiscovery(const LaunchTileDiscovery&) = delete;
  LaunchTileDiscovery& operator=(const LaunchTileDiscovery&) = delete;

  // The full scan, sorted by the current counts, icons not drawn. Blocks on the file system: call
  // it on the scan queue (the functions below do), or in tests.
  QList<LaunchTile> discoverTiles();
  // The tiles of the installed default applications whose identifier is not in `excluded`, then
  // the web tile when those were few.
  QList<LaunchTile> defaultTiles(const QSet<QString>& excluded);
  // The first identifier, in list order, with a shown desktop entry, and that entry.
  std::optional<platform::DesktopEntry> firstInstalledApp(const QStringList& identifiers);

  // Scans on the queue, keeps the result in `cachedTiles`, then hands it to `completion` on the
  // main thread.
  void loadTiles(Completion completion);
  // As loadTiles, but hands the result on only when it offers something else than `shown` (see
  // LaunchTile::sameOffer): the same tiles in another order count as no change.
  void refreshTiles(QList<LaunchTile> shown, Completion completion);
  // What the step's panel does when it comes on screen: with nothing cached, loadTiles; otherwise
  // hands on the cached list at once (sorted by the current counts) and then refreshes it.
  void showTiles(Completion completion);

  // The latest scan's list; none before the first scan ends. Safe from any thread.
  std::optional<QList<LaunchTile>> cachedTiles() const;

  // Waits until every scan submitted so far has finished (tests, and the end of the process).
  void waitUntilIdle() { queue_.waitUntilIdle(); }

  // The icon a desktop entry names (a theme icon or an absolute image path), `side` logical
  // pixels square at the screen's pixel ratio; a null image when there is none. Main thread only.
  static QImage drawAppIcon(const QString& iconName, int side);

 private:
  QList<LaunchTile> scanAndCache();
  // Sorts by the counts of that moment, draws the icons and calls `completion`, on the main thread.
  void deliver(QList<LaunchTile> tiles, Completion completion);
  static bool offersDiffer(const QList<LaunchTile>& shown, const QList<LaunchTile>& scanned);

  platform::DesktopEntries& desktopEntries_;
  const TopAppsRegistry& topApps_;
  platform::Preferences& preferences_;
  platform::Scheduler& scheduler_;
  // Main-thread deliveries check it, so none runs after this object is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  mutable std::mutex cacheMutex_;
  std::optional<QList<LaunchTile>> cachedTiles_;

  // Last: stopped (its pending scans finished) before the members above go away.
  platform::SerialQueue queue_;
};

}  // namespace zq
