/*
 * Equality and hashing for launch targets and tiles. The hash mixes the kind and the URL, the same
 * two fields the defaulted LaunchTarget equality compares.
 */
#include "app/onboarding/LaunchTile.h"

#include <QHash>

namespace zq {

size_t qHash(const LaunchTarget& target, size_t seed) {
  return ::qHashMulti(seed, static_cast<int>(target.kind), target.url);
}

bool LaunchTile::operator==(const LaunchTile& other) const {
  // Icons compare by cache key, so two separately drawn copies of the same icon make tiles
  // unequal.
  return id == other.id && icon.cacheKey() == other.icon.cacheKey() && iconName == other.iconName && sameOffer(other) &&
         fallbackSymbolName == other.fallbackSymbolName;
}

bool LaunchTile::sameOffer(const LaunchTile& other) const {
  return name == other.name && target == other.target && bundleIdentifier == other.bundleIdentifier &&
         modifiedAt == other.modifiedAt;
}

}  // namespace zq
