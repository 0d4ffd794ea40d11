#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

#include "app/preferences/DefaultWritingTraits.h"

namespace zq {

// Default writing traits by application, from the patterns and traits of the top-apps catalogue.
// The patterns are compiled once, at the first load that succeeds, and kept for the rest of the
// run; a load that fails keeps nothing, so the next lookup tries (and logs) again.
class BundleTraitDefaults {
 public:
  struct CompiledEntry {
    QRegularExpression regex;  // case-sensitive, not anchored unless the pattern anchors itself
    QString pattern;
    QStringList traitIDs;  // known trait ids only, in file order; never empty
  };
  using Entries = std::vector<CompiledEntry>;

  static const QString kResourceName;  // "top-macos-apps-regex.json"

  BundleTraitDefaults() = default;
  static BundleTraitDefaults& shared();

  // The traits of the first entry whose pattern is found in the identifier; the built-in default
  // set when none matches or the catalogue cannot be used.
  DefaultWritingTraits defaultWritingTraits(const QString& bundleId);

  // The compiled entries, or nothing when the resource is missing or does not decode. Serialised:
  // two callers never load at once and neither sees a half-built list.
  std::shared_ptr<const Entries> loadBundleTraitEntries();

 private:
  std::mutex loadMutex_;
  std::shared_ptr<const Entries> entries_;
};

// The shared instance's answer (called by the trait store when an application has no stored traits).
DefaultWritingTraits defaultWritingTraits(const QString& bundleId);

}  // namespace zq
