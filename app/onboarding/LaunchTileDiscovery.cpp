/*
 * Builds the tile list of the last onboarding step. A scan keeps the shown desktop entries that
 * have a top-apps section, one per ID, and names, dates and records them in preferences. If the
 * scan finds few, it adds default applications and the web tile, then sorts by usage.
 * scanAndCache() runs each scan on the serial queue and stores the result under the mutex.
 * deliver() moves to the main thread, re-sorts, draws icons and calls the completion only while
 * alive_ holds true. loadTiles always delivers, refreshTiles delivers only changed offers, and
 * showTiles delivers the cache first and then any change.
 */
#include "app/onboarding/LaunchTileDiscovery.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QVariantMap>

#include "app/onboarding/AppUsageRanking.h"
#include "app/preferences/TopAppsRegistry.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

const QString LaunchTileDiscovery::kNamesKey = QStringLiteral("appDiscovery.names");
const QString LaunchTileDiscovery::kWebTileName = QStringLiteral("Google Docs");
const QUrl LaunchTileDiscovery::kWebTileAddress = QUrl(QStringLiteral("https://docs.google.com/"));
const QString LaunchTileDiscovery::kWebTileSymbol = QStringLiteral("globe");

// A function-local static, built on the first call and shared afterwards.
const QList<LaunchTileDiscovery::DefaultApp>& LaunchTileDiscovery::defaultApps() {
  // The well-known writing applications, then the common ones of Linux desktops under their own
  // names (the Debian and Flatpak IDs of each).
  static const QList<DefaultApp> apps = {
      {QStringLiteral("Microsoft Word"), {QStringLiteral("com.microsoft.Word")}},
      {QStringLiteral("Pages"), {QStringLiteral("com.apple.iWork.Pages")}},
      {QStringLiteral("Notes"), {QStringLiteral("com.apple.Notes")}},
      {QStringLiteral("TextEdit"), {QStringLiteral("com.apple.TextEdit")}},
      {QStringLiteral("LibreOffice Writer"),
       {QStringLiteral("libreoffice-writer"), QStringLiteral("org.libreoffice.LibreOffice.writer")}},
      {QStringLiteral("GNOME Text Editor"), {QStringLiteral("org.gnome.TextEditor")}},
      {QStringLiteral("Kate"), {QStringLiteral("org.kde.kate")}},
  };
  return apps;
}

namespace {

// The label of a scanned entry: its (already localized) name, else the file name without
// ".desktop".
QString displayName(const platform::DesktopEntry& entry) {
  // A name of only whitespace falls through to the file's base name, then to the ID. A non-blank
  // name is returned untrimmed.
  if (!entry.name.trimmed().isEmpty()) return entry.name;
  if (!entry.filePath.isEmpty()) return QFileInfo(entry.filePath).completeBaseName();
  return entry.id;
}

std::optional<QDateTime> fileDate(const QString& path) {
  const QFileInfo info(path);
  // An empty path or a missing file gives no date rather than an invalid QDateTime.
  if (path.isEmpty() || !info.exists()) return std::nullopt;
  const QDateTime date = info.lastModified();
  if (!date.isValid()) return std::nullopt;
  return date;
}

QVariantMap storedNames(const platform::Preferences& preferences) {
  const std::optional<QVariantMap> stored = preferences.dictionaryValue(LaunchTileDiscovery::kNamesKey);
  if (!stored) return {};
  // One non-string value discards the whole stored map, so only this scan's names get written
  // back.
  for (const QVariant& value : *stored)
    if (value.typeId() != QMetaType::QString) return {};
  return *stored;
}

LaunchTile appTile(const QString& name, const platform::DesktopEntry& entry, std::optional<QDateTime> date) {
  LaunchTile tile;
  // A fresh UUID for every tile built, so tiles from two scans never compare equal under
  // operator==.
  tile.id = QUuid::createUuid();
  tile.name = name;
  tile.target = LaunchTarget::app(entry.filePath);
  tile.bundleIdentifier = entry.id;
  tile.modifiedAt = std::move(date);
  tile.iconName = entry.icon;
  return tile;
}

}  // namespace

LaunchTileDiscovery::LaunchTileDiscovery(platform::DesktopEntries& desktopEntries, const TopAppsRegistry& topApps,
                                         platform::Preferences& preferences, platform::Scheduler& scheduler,
                                         platform::SerialQueue::Mode queueMode)
    : desktopEntries_(desktopEntries),
      topApps_(topApps),
      preferences_(preferences),
      scheduler_(scheduler),
      queue_(QStringLiteral("launch-tiles"), queueMode) {}

LaunchTileDiscovery::~LaunchTileDiscovery() {
  *alive_ = false;
  queue_.stop();
}

QList<LaunchTile> LaunchTileDiscovery::discoverTiles() {
  // One entry per ID; the index lists the user's own entry before a system one of the same ID.
  QList<platform::DesktopEntry> found;
  QSet<QString> seen;
  for (const platform::DesktopEntry& entry : desktopEntries_.entries()) {
    if (entry.noDisplay || entry.id.isEmpty() || seen.contains(entry.id)) continue;
    // Entries the top-apps registry has no section for are dropped.
    if (!topApps_.section(entry.id)) continue;
    seen.insert(entry.id);
    found << entry;
  }

  // Names from this scan overwrite the stored ones with the same ID; IDs not found this time keep
  // their old names.
  QVariantMap names = storedNames(preferences_);
  QList<LaunchTile> tiles;
  for (const platform::DesktopEntry& entry : found) {
    const QString name = displayName(entry);
    names.insert(entry.id, name);
    // Scanned tiles with no file date get AppUsageRanking::distantPast(); default tiles keep an
    // empty date.
    tiles << appTile(name, entry, fileDate(entry.filePath).value_or(AppUsageRanking::distantPast()));
  }
  preferences_.setDictionary(kNamesKey, names);

  // For example, 3 scanned tiles get the defaults added, minus any ID already seen, so no ID
  // appears twice; 4 or more get none.
  if (tiles.size() < kFewScannedTiles) tiles << defaultTiles(seen);
  AppUsageRanking::sortTiles(tiles, AppUsageRanking::rankings(preferences_));
  return tiles;
}

QList<LaunchTile> LaunchTileDiscovery::defaultTiles(const QSet<QString>& excluded) {
  QList<LaunchTile> tiles;
  for (const DefaultApp& app : defaultApps()) {
    const std::optional<platform::DesktopEntry> entry = firstInstalledApp(app.identifiers);
    if (!entry || excluded.contains(entry->id)) continue;
    tiles << appTile(app.tileName, *entry, fileDate(entry->filePath));
  }
  // For example, two installed defaults give three tiles with the web tile. The web tile has no
  // iconName, so its icon stays null and its fallback symbol shows.
  if (tiles.size() <= kMostDefaultTilesWithWeb && kWebTileAddress.isValid()) {
    LaunchTile web;
    web.id = QUuid::createUuid();
    web.name = kWebTileName;
    web.fallbackSymbolName = kWebTileSymbol;
    web.target = LaunchTarget::web(kWebTileAddress);
    tiles << web;
  }
  return tiles;
}

std::optional<platform::DesktopEntry> LaunchTileDiscovery::firstInstalledApp(const QStringList& identifiers) {
  for (const QString& identifier : identifiers) {
    const std::optional<platform::DesktopEntry> entry = desktopEntries_.entry(identifier);
    // Later identifiers are tried only when an earlier one has no entry or a hidden one.
    if (entry && !entry->noDisplay) return entry;
  }
  return std::nullopt;
}

QList<LaunchTile> LaunchTileDiscovery::scanAndCache() {
  QList<LaunchTile> tiles = discoverTiles();
  // The lock covers only the assignment, not the scan, so cachedTiles() never waits on the file
  // system.
  std::lock_guard lock(cacheMutex_);
  cachedTiles_ = tiles;
  return tiles;
}

std::optional<QList<LaunchTile>> LaunchTileDiscovery::cachedTiles() const {
  std::lock_guard lock(cacheMutex_);
  return cachedTiles_;
}

void LaunchTileDiscovery::loadTiles(Completion completion) {
  queue_.async(
      [this, completion = std::move(completion)]() mutable { deliver(scanAndCache(), std::move(completion)); });
}

void LaunchTileDiscovery::refreshTiles(QList<LaunchTile> shown, Completion completion) {
  queue_.async([this, shown = std::move(shown), completion = std::move(completion)]() mutable {
    QList<LaunchTile> scanned = scanAndCache();
    // With unchanged offers nothing is delivered and the completion is dropped without being
    // called.
    if (offersDiffer(shown, scanned)) deliver(std::move(scanned), std::move(completion));
  });
}

void LaunchTileDiscovery::showTiles(Completion completion) {
  queue_.async([this, completion = std::move(completion)]() mutable {
    const std::optional<QList<LaunchTile>> cached = cachedTiles();
    if (!cached || cached->isEmpty()) {
      deliver(scanAndCache(), std::move(completion));
      return;
    }
    // Passed by copy, not moved, because the completion is needed again for the second delivery.
    deliver(*cached, completion);
    QList<LaunchTile> scanned = scanAndCache();
    if (offersDiffer(*cached, scanned)) deliver(std::move(scanned), std::move(completion));
  });
}

void LaunchTileDiscovery::deliver(QList<LaunchTile> tiles, Completion completion) {
  scheduler_.async([this, alive = std::weak_ptr<bool>(alive_), tiles = std::move(tiles),
                    completion = std::move(completion)]() mutable {
    const std::shared_ptr<bool> living = alive.lock();
    // The flag reads expired once this object is destroyed, or false once the destructor has
    // begun; either way nothing runs.
    if (!living || !*living || !completion) return;
    // Sorted again with the counts of this moment, since launches may have changed them after the
    // scan.
    AppUsageRanking::sortTiles(tiles, AppUsageRanking::rankings(preferences_));
    for (LaunchTile& tile : tiles)
      if (!tile.iconName.isEmpty()) tile.icon = drawAppIcon(tile.iconName, LaunchTile::kIconSide);
    completion(std::move(tiles));
  });
}

bool LaunchTileDiscovery::offersDiffer(const QList<LaunchTile>& shown, const QList<LaunchTile>& scanned) {
  // Different sizes differ at once. Otherwise each scanned tile must claim an unused shown tile
  // with the same offer. For example, shown [A, A, B] against scanned [A, B, B] fails on the
  // second B.
  if (shown.size() != scanned.size()) return true;
  // As collections: a tile matches one not yet matched that offers the same.
  QList<bool> used(shown.size(), false);
  for (const LaunchTile& tile : scanned) {
    bool matched = false;
    for (qsizetype i = 0; i < shown.size() && !matched; ++i) {
      if (!used[i] && shown[i].sameOffer(tile)) used[i] = matched = true;
    }
    if (!matched) return true;
  }
  return false;
}

QImage LaunchTileDiscovery::drawAppIcon(const QString& iconName, int side) {
  if (iconName.isEmpty() || side <= 0) return {};
  // A path that is absolute but not a regular file yields a null image before QIcon is asked.
  if (QDir::isAbsolutePath(iconName) && !QFileInfo(iconName).isFile()) return {};
  const QIcon icon = QDir::isAbsolutePath(iconName) ? QIcon(iconName) : QIcon::fromTheme(iconName);
  if (icon.isNull()) return {};
  // Without an application object the ratio is 1. At ratio 2, a side of 64 gives a 128 × 128 pixel
  // image that still measures 64 logical pixels.
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // Filled because a new QImage's pixels are uninitialized.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  icon.paint(&painter, QRect(0, 0, side, side));
  painter.end();
  return image;
}

}  // namespace zq
