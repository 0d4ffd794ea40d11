#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <set>

namespace zq {

// Where the trait state model reads the writing preferences from. The shared stores answer in the
// application; tests script the answers.
struct TraitStateSources {
  std::function<std::set<QString>()> desiredTraitIDs;
  // The stored profession selection, normalised against the catalogue ("general" when none fits).
  std::function<QString()> selectedProfessionID;
  std::function<std::optional<QString>()> activeBundleID;
  std::function<std::optional<QString>()> resolvedBundleID;
  std::function<QString(const QString& bundleID)> bundleDisplayName;

  // The shared trait and profession stores and the user defaults of the installed platform.
  static TraitStateSources fromSharedStores();
};

}  // namespace zq
