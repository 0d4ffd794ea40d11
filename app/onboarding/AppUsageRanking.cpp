/*
 * Keeps a launch count per application identifier as one dictionary under a single preferences
 * key, and orders launch tiles by it. rankings() turns the stored dictionary into a map of
 * doubles, and recordLaunch() reads it through rankings(), adds one and writes the whole
 * dictionary back. ranksBefore() and sortTiles() share one comparison: higher count first, then
 * later modification date with a missing date treated as year 1, then a case-insensitive collated
 * name.
 */
#include "app/onboarding/AppUsageRanking.h"

#include <QCollator>
#include <QVariantMap>
#include <algorithm>

#include "platform/foundation/Preferences.h"

namespace zq {

const QString AppUsageRanking::kRankingsKey = QStringLiteral("appUsage.rankings");

namespace {

// Only these numeric types pass, so a stored string such as "3" or a bool makes rankings() give up
// on the whole dictionary.
bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return true;
    default:
      return false;
  }
}

double usageOf(const LaunchTile& tile, const AppUsageRanking::Rankings& usage) {
  // A tile without an identifier ranks like an identifier never launched: zero.
  return tile.bundleIdentifier ? usage.value(*tile.bundleIdentifier, 0.0) : 0.0;
}

QCollator nameCollator() {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

bool tilePrecedes(const LaunchTile& a, const LaunchTile& b, const AppUsageRanking::Rankings& usage,
                  const QCollator& collator) {
  const double usageA = usageOf(a, usage);
  const double usageB = usageOf(b, usage);
  // Counts are compared first, larger first: 3 launches beat 1 whatever the dates or names.
  if (usageA != usageB) return usageA > usageB;
  const QDateTime dateA = a.modifiedAt.value_or(AppUsageRanking::distantPast());
  const QDateTime dateB = b.modifiedAt.value_or(AppUsageRanking::distantPast());
  if (dateA != dateB) return dateA > dateB;
  return collator.compare(a.name, b.name) < 0;
}

}  // namespace

QDateTime AppUsageRanking::distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

AppUsageRanking::Rankings AppUsageRanking::rankings(const platform::Preferences& preferences) {
  const std::optional<QVariantMap> stored = preferences.dictionaryValue(kRankingsKey);
  if (!stored) return {};
  Rankings result;
  for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
    // One non-number value discards every entry; a following recordLaunch() then writes back a
    // dictionary holding only its own identifier.
    if (!isNumber(it.value())) return {};
    result.insert(it.key(), it.value().toDouble());
  }
  return result;
}

void AppUsageRanking::recordLaunch(platform::Preferences& preferences, const std::optional<QString>& bundleIdentifier) {
  if (!bundleIdentifier) return;
  const Rankings current = rankings(preferences);
  QVariantMap stored;
  for (auto it = current.cbegin(); it != current.cend(); ++it) stored.insert(it.key(), it.value());
  // A missing identifier starts at 0, so its first launch stores 1.0; a stored 2 becomes 3.0.
  stored.insert(*bundleIdentifier, current.value(*bundleIdentifier, 0.0) + 1.0);
  preferences.setDictionary(kRankingsKey, stored);
}

bool AppUsageRanking::ranksBefore(const LaunchTile& a, const LaunchTile& b, const Rankings& usage) {
  // Builds a fresh collator on every comparison; sortTiles() makes one per sort instead.
  return tilePrecedes(a, b, usage, nameCollator());
}

void AppUsageRanking::sortTiles(QList<LaunchTile>& tiles, const Rankings& usage) {
  // One collator per call: QCollator is not safe to share between threads, and scans sort on
  // their own queue.
  const QCollator collator = nameCollator();
  std::stable_sort(tiles.begin(), tiles.end(),
                   [&](const LaunchTile& a, const LaunchTile& b) { return tilePrecedes(a, b, usage, collator); });
}

}  // namespace zq
