/*
 * Connects each trait-state source to the shared trait and profession stores and the platform
 * preferences. Every lambda asks its store at the moment it is called, so the model always reads
 * current values rather than a snapshot.
 */
#include "app/actionmenu/TraitStateSources.h"

#include "app/preferences/DesiredWritingProfessionStore.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"

namespace zq {

TraitStateSources TraitStateSources::fromSharedStores() {
  TraitStateSources sources;
  sources.desiredTraitIDs = [] { return DesiredWritingTraitStore::shared().desiredWritingTraitIDs(); };
  sources.selectedProfessionID = [] {
    // A missing preference becomes an empty string, which the profession store then normalises.
    const auto stored =
        platform::Platform::current().preferences->stringValue(DesiredWritingProfessionStore::kSelectedProfessionKey);
    return DesiredWritingProfessionStore::shared().normalizedProfessionID(stored.value_or(QString()));
  };
  sources.activeBundleID = [] { return DesiredWritingTraitStore::shared().activeBundleID(); };
  sources.resolvedBundleID = [] { return DesiredWritingTraitStore::shared().resolvedBundleID(); };
  sources.bundleDisplayName = [](const QString& id) {
    return DesiredWritingTraitStore::shared().bundleDisplayName(id);
  };
  return sources;
}

}  // namespace zq
