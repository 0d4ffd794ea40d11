#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace zq {

// Where a launch tile leads: an installed application (the file URL of its desktop entry) or a
// web editor (opened in the default browser). Equal when the kind and the URL are equal.
struct LaunchTarget {
  enum class Kind { App, Web };

  Kind kind = Kind::Web;
  QUrl url;

  static LaunchTarget app(const QString& desktopFilePath) { return {Kind::App, QUrl::fromLocalFile(desktopFilePath)}; }
  static LaunchTarget web(const QUrl& address) { return {Kind::Web, address}; }

  bool operator==(const LaunchTarget&) const = default;
};

size_t qHash(const LaunchTarget& target, size_t seed = 0);

// One offer of the last onboarding step: a button that opens a writing application, or the web
// editor, so the person can try the polish there at once.
//
// Tiles are built on the scan queue, where Qt icons may not be touched: a scan fills `iconName`
// (a theme icon name or an absolute image path, as the desktop entry writes it) and leaves `icon`
// null; LaunchTileDiscovery draws `icon` on the main thread when it delivers a list.
struct LaunchTile {
  // The side of a tile's icon, in logical pixels.
  static constexpr int kIconSide = 64;

  QUuid id;                                   // new for every tile built, so two scans never give equal tiles
  QString name;                               // the label
  QImage icon;                                // kIconSide square; null for the web tile and before the icon is drawn
  std::optional<QString> fallbackSymbolName;  // shown when `icon` is null: "globe" for the web tile
  LaunchTarget target;
  std::optional<QString> bundleIdentifier;  // the desktop-file ID; key of the usage counts
  std::optional<QDateTime> modifiedAt;      // modification time of the desktop file
  QString iconName;                         // what `icon` is drawn from; empty for none

  // Every field, `id` included; the icons compare as the same image object (cache key).
  bool operator==(const LaunchTile& other) const;
  // The fields a re-scan can really change: name, target, identifier and date (not `id`, nor the
  // icon, which every scan makes anew).
  bool sameOffer(const LaunchTile& other) const;
};

}  // namespace zq
