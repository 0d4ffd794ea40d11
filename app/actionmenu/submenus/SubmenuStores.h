#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/preferences/DesiredWritingProfession.h"
#include "app/preferences/DesiredWritingTrait.h"

namespace zq {

// What the writing submenus read and store: the shared trait, profession and per-application
// stores in the application (shared()), fakes in tests.
struct SubmenuStores {
  std::function<std::vector<DesiredWritingTrait>()> orderedTraits;
  std::function<void(const std::set<QString>& ids, bool track)> saveDesiredWritingTraitIDs;
  std::function<void()> cacheTraitStatesForActiveBundle;
  std::function<std::vector<DesiredWritingProfession>()> professions;
  std::function<QString(const std::optional<QString>& id)> normalizedProfessionID;
  std::function<void(const QString& id, bool track)> selectProfession;
  // The string stored under "zq.selectedProfessionId", if any.
  std::function<std::optional<QString>()> storedProfessionID;
  std::function<std::optional<QString>()> resolvedBundleID;
  std::function<void(const QString& professionID, const QString& bundleID)> setProfession;

  static SubmenuStores shared();
};

}  // namespace zq
