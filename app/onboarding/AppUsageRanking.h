#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "app/onboarding/LaunchTile.h"

namespace zq::platform {
class Preferences;
}

namespace zq {

// How often each application was opened from a launch tile ("appUsage.rankings", identifier to
// count), and the order tiles are shown in: most used first, then the newest desktop file, then
// by name.
class AppUsageRanking {
 public:
  using Rankings = QMap<QString, double>;

  static const QString kRankingsKey;  // "appUsage.rankings"

  // The stored counts; empty when the key is absent or any value is not a number.
  static Rankings rankings(const platform::Preferences& preferences);
  // Adds one launch for the identifier; nothing for none. Read, add and write are not one atomic
  // step, so call it on the main thread only: two launches recorded on two threads at once would
  // lose one.
  static void recordLaunch(platform::Preferences& preferences, const std::optional<QString>& bundleIdentifier);

  // Whether `a` is shown before `b`: higher count, then later date (none counts as the distant
  // past), then the name in a localized, case-insensitive order.
  static bool ranksBefore(const LaunchTile& a, const LaunchTile& b, const Rankings& usage);
  // A stable sort with ranksBefore: tiles that tie on all three keys keep their order.
  static void sortTiles(QList<LaunchTile>& tiles, const Rankings& usage);

  // What a tile without a date sorts as.
  static QDateTime distantPast();
};

}  // namespace zq
