#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zq {

// The part of a top-apps catalogue element that decides an application's default writing traits.
struct BundleTraitEntry {
  QString bundleIdRegex;      // "bundle_id_regex"
  QStringList writingTraits;  // "writing_traits"

  bool operator==(const BundleTraitEntry&) const = default;

  // The whole catalogue as a JSON array of such elements, all or nothing: a missing or mistyped key
  // in any element fails it. Other keys are ignored. On failure *error gets a readable description.
  static std::optional<std::vector<BundleTraitEntry>> decodeList(const QByteArray& json, QString* error);
};

}  // namespace zq
