/*
 * Decodes the top-apps catalogue into BundleTraitEntry values with StrictJsonReader's record-array
 * decoder, reading two keys from each element.
 */
#include "app/preferences/BundleTraitEntry.h"

#include "app/backend/StrictJsonReader.h"

namespace zq {

std::optional<std::vector<BundleTraitEntry>> BundleTraitEntry::decodeList(const QByteArray& json, QString* error) {
  const Decoded<std::vector<BundleTraitEntry>> decoded =
      StrictJsonReader::decodeRecordArray<std::vector<BundleTraitEntry>>(json, [](StrictJsonReader& element) {
        BundleTraitEntry entry;
        entry.bundleIdRegex = element.string(QStringLiteral("bundle_id_regex"));
        entry.writingTraits = element.stringList(QStringLiteral("writing_traits"));
        return entry;
      });
  if (!decoded) {
    // The error pointer may be null when the caller only needs success or failure.
    if (error != nullptr) *error = decoded.error().description();
    return std::nullopt;
  }
  return decoded.value();
}

}  // namespace zq
