/*
 * Gives an application its default writing traits by matching its bundle identifier against regex
 * patterns from a bundled JSON resource. loadBundleTraitEntries decodes the catalogue, keeps
 * entries with a valid pattern and at least one known trait, and caches the compiled list under a
 * mutex. defaultWritingTraits walks that list in file order and falls back to the trait store's
 * built-in set.
 */
#include "app/preferences/BundleTraitDefaults.h"

#include "app/preferences/BundleTraitEntry.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Resources.h"

namespace zq {

const QString BundleTraitDefaults::kResourceName = QStringLiteral("top-macos-apps-regex.json");

BundleTraitDefaults& BundleTraitDefaults::shared() {
  // Heap-allocated and never freed, so the instance stays usable even during static destruction.
  static BundleTraitDefaults* defaults = new BundleTraitDefaults();
  return *defaults;
}

std::shared_ptr<const BundleTraitDefaults::Entries> BundleTraitDefaults::loadBundleTraitEntries() {
  std::lock_guard lock(loadMutex_);
  if (entries_) return entries_;

  // The resource path here only labels the decode-failure log; the bytes are looked up by resource
  // name alone.
  const QString path = QStringLiteral(":/zenquill/") + kResourceName;
  const std::optional<QByteArray> bytes = platform::Resources::data(kResourceName);
  if (!bytes) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] Bundle traits JSON not found in available bundles."));
    return nullptr;
  }
  QString error;
  const std::optional<std::vector<BundleTraitEntry>> decoded = BundleTraitEntry::decodeList(*bytes, &error);
  if (!decoded) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] Failed to decode bundle traits JSON at ") + path + QStringLiteral(": ") +
            error);
    return nullptr;
  }

  auto entries = std::make_shared<Entries>();
  for (const BundleTraitEntry& element : *decoded) {
    QRegularExpression regex(element.bundleIdRegex);
    // An invalid pattern, or one with no known trait ids, drops only that entry; the rest of the
    // catalogue still loads.
    if (!regex.isValid()) continue;
    QStringList known;
    for (const QString& id : element.writingTraits) {
      if (DesiredWritingTraitStore::isKnownTraitID(id)) known.append(id);
    }
    if (known.isEmpty()) continue;
    regex.optimize();
    entries->push_back(CompiledEntry{std::move(regex), element.bundleIdRegex, std::move(known)});
  }
  entries_ = std::move(entries);
  return entries_;
}

DefaultWritingTraits BundleTraitDefaults::defaultWritingTraits(const QString& bundleId) {
  // Built first because it answers both a catalogue that cannot be loaded and an identifier that
  // no pattern matches.
  const DefaultWritingTraits hardcoded{DefaultWritingTraits::Source::hardcoded, std::nullopt,
                                       DesiredWritingTraitStore::defaultTraitIDs()};
  const std::shared_ptr<const Entries> entries = loadBundleTraitEntries();
  if (!entries) return hardcoded;
  for (const CompiledEntry& entry : *entries) {
    // The first match wins, so an earlier broad pattern shadows later, narrower ones for the same
    // identifier.
    if (!entry.regex.match(bundleId).hasMatch()) continue;
    // The ids go into a set, which drops duplicates and the order they had in the file.
    return DefaultWritingTraits{DefaultWritingTraits::Source::fromFile, entry.pattern,
                                std::set<QString>(entry.traitIDs.begin(), entry.traitIDs.end())};
  }
  return hardcoded;
}

DefaultWritingTraits defaultWritingTraits(const QString& bundleId) {
  return BundleTraitDefaults::shared().defaultWritingTraits(bundleId);
}

}  // namespace zq
