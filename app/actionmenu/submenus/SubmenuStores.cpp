/*
 * Wires each store hook to the application's shared trait, profession, preference and
 * per-application singletons. Every lambda looks its singleton up when the hook is called, not
 * when shared() builds the struct, so nothing is reached until a submenu uses a hook.
 */
#include "app/actionmenu/submenus/SubmenuStores.h"

#include "app/preferences/BundleIDConfigurationService.h"
#include "app/preferences/BundleResolution.h"
#include "app/preferences/DesiredWritingProfessionStore.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"

namespace zq {

SubmenuStores SubmenuStores::shared() {
  SubmenuStores stores;
  stores.orderedTraits = [] { return DesiredWritingTraitStore::shared().orderedTraits(); };
  stores.saveDesiredWritingTraitIDs = [](const std::set<QString>& ids, bool track) {
    DesiredWritingTraitStore::shared().saveDesiredWritingTraitIDs(ids, track);
  };
  stores.cacheTraitStatesForActiveBundle = [] { DesiredWritingTraitStore::shared().cacheTraitStatesForActiveBundle(); };
  stores.professions = [] { return DesiredWritingProfessionStore::shared().professions(); };
  stores.normalizedProfessionID = [](const std::optional<QString>& id) {
    return DesiredWritingProfessionStore::shared().normalizedProfessionID(id);
  };
  stores.selectProfession = [](const QString& id, bool track) {
    DesiredWritingProfessionStore::shared().selectProfession(id, track);
  };
  // Returns the preference value under the profession store's key as it is stored, or nullopt when
  // there is none.
  stores.storedProfessionID = []() -> std::optional<QString> {
    return platform::Platform::current().preferences->stringValue(
        DesiredWritingProfessionStore::kSelectedProfessionKey);
  };
  // The zq:: qualification names the free function; unqualified, the name would find the member
  // field of the same name.
  stores.resolvedBundleID = [] { return zq::resolvedBundleID(); };
  stores.setProfession = [](const QString& professionID, const QString& bundleID) {
    BundleIDConfigurationService::shared().setProfession(professionID, bundleID);
  };
  return stores;
}

}  // namespace zq
