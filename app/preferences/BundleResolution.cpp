/*
 * Free functions that forward bundle resolution and display-name lookups to the shared trait
 * store, so callers need not touch its singleton.
 */
#include "app/preferences/BundleResolution.h"

#include "app/preferences/DesiredWritingTraitStore.h"

namespace zq {

std::optional<QString> resolvedBundleID(const std::optional<QString>& preferredBundleID) {
  return DesiredWritingTraitStore::shared().resolvedBundleID(preferredBundleID);
}

QString bundleDisplayName(const QString& bundleID) {
  return DesiredWritingTraitStore::shared().bundleDisplayName(bundleID);
}

}  // namespace zq
