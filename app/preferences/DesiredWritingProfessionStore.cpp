/*
 * Keeps the list of writing professions and the profession the user has chosen. The list starts as
 * the built-in set. The constructor swaps in a readable stored catalogue, and refreshCatalog later
 * swaps in a new one: it asks the backend through the fetcher hook, normalises the answer, stores
 * it with its version and re-selects the chosen id. professionsCache_ and cachedCatalogUsable_ sit
 * under cacheMutex_ and the two hooks under hooksMutex_. Each hook is copied out under its lock
 * before it is called. selectProfession stores only an id of the current catalogue or "general".
 */
#include "app/preferences/DesiredWritingProfessionStore.h"

#include <QCollator>
#include <algorithm>
#include <map>

#include "app/backend/BackendAPI.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// Preference keys: the selected id, the encoded catalogue, the version the backend gave for it,
// and the time of the last answer that kept or replaced it.
const QString DesiredWritingProfessionStore::kSelectedProfessionKey = QStringLiteral("zq.selectedProfessionId");
const QString DesiredWritingProfessionStore::kCachedCatalogKey = QStringLiteral("zq.professions.catalog");
const QString DesiredWritingProfessionStore::kCachedCatalogVersionKey =
    QStringLiteral("zq.professions.catalog.version");
const QString DesiredWritingProfessionStore::kCachedCatalogFetchedAtKey =
    QStringLiteral("zq.professions.catalog.fetchedAt");
const QString DesiredWritingProfessionStore::kGeneralID = QStringLiteral("general");

// Built once, on the first call. "general" comes first: selectedProfession falls back to front(),
// and normalizeCatalog puts built-in ids in this order.
const std::vector<DesiredWritingProfession>& DesiredWritingProfessionStore::builtInProfessions() {
  static const std::vector<DesiredWritingProfession> professions{
      {kGeneralID, QStringLiteral("General"), QStringLiteral("Neutral professional writing for broad communication.")},
      {QStringLiteral("legal"), QStringLiteral("Legal"),
       QStringLiteral("Precise drafting for contracts, policies, and legal text.")},
      {QStringLiteral("medical"), QStringLiteral("Medical"),
       QStringLiteral("Clear, safety-first wording for medical communication.")},
      {QStringLiteral("academic"), QStringLiteral("Academic"),
       QStringLiteral("Formal, evidence-oriented scholarly writing.")},
      {QStringLiteral("technical"), QStringLiteral("Technical"),
       QStringLiteral("Precise engineering and technical documentation style.")},
  };
  return professions;
}

// Works in three passes. First, ids are lower-cased and go into a map, so a later "Legal" replaces
// an earlier "legal". Next, built-in ids are moved out in built-in order. Last, the rest, already
// in id order from the map, are stable-sorted by label. Example: [GENERAL/General, zeta/Zeta,
// legal/Legal, alpha/Alpha, x/"  "] gives general, legal, alpha, zeta, and x is dropped for its
// blank label.
std::vector<DesiredWritingProfession> DesiredWritingProfessionStore::normalizeCatalog(
    const std::vector<DesiredWritingProfession>& list) {
  std::map<QString, DesiredWritingProfession> byID;
  for (DesiredWritingProfession entry : list) {
    entry.id = entry.id.toLower();
    // Only the label is trimmed for this test; the id is kept as it stands apart from
    // lower-casing.
    if (entry.id.isEmpty() || entry.label.trimmed().isEmpty()) continue;
    byID.insert_or_assign(entry.id, std::move(entry));
  }
  std::vector<DesiredWritingProfession> normalized;
  for (const DesiredWritingProfession& builtIn : builtInProfessions()) {
    const auto it = byID.find(builtIn.id);
    if (it == byID.end()) continue;
    normalized.push_back(std::move(it->second));
    byID.erase(it);
  }
  std::vector<DesiredWritingProfession> others;
  for (auto& [id, entry] : byID) others.push_back(std::move(entry));
  // QCollator uses the default locale, so the order of the non-built-in entries can depend on the
  // locale.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(others.begin(), others.end(),
                   [&](const DesiredWritingProfession& a, const DesiredWritingProfession& b) {
                     return collator.compare(a.label, b.label) < 0;
                   });
  normalized.insert(normalized.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  return normalized;
}

// professionsCache_ starts as the built-in list and cachedCatalogUsable_ starts false, so without
// a readable stored catalogue refreshCatalog sends no version.
DesiredWritingProfessionStore::DesiredWritingProfessionStore(platform::Scheduler& scheduler,
                                                             platform::Preferences& preferences,
                                                             platform::NotificationCenter& notifications,
                                                             BundleIDConfigurationService& configuration,
                                                             DesiredWritingTraitStore& traits,
                                                             ProfessionsFetcher fetchProfessions, TrackEvent trackEvent)
    : scheduler_(scheduler),
      preferences_(preferences),
      notifications_(notifications),
      configuration_(configuration),
      traits_(traits),
      fetchProfessions_(std::move(fetchProfessions)),
      trackEvent_(std::move(trackEvent)),
      professionsCache_(builtInProfessions()) {
  loadCachedCatalog();
}

// The function-local static runs the lambda once, wiring the backend client into both hooks. The
// heap store is never deleted, so the reference stays valid until the process exits.
DesiredWritingProfessionStore& DesiredWritingProfessionStore::shared() {
  static DesiredWritingProfessionStore* store = [] {
    platform::Platform& platform = platform::Platform::current();
    return new DesiredWritingProfessionStore(
        *platform.scheduler, *platform.preferences, *platform.notifications, BundleIDConfigurationService::shared(),
        DesiredWritingTraitStore::shared(),
        [](std::optional<QString> cachedVersion) { return BackendAPI::shared().fetchProfessions(cachedVersion); },
        [](const QString& event, const QMap<QString, QString>& properties, const std::optional<QString>& hostBundleId,
           const std::optional<QString>& hostName) {
          BackendAPI::shared().trackEvent(event, properties, hostBundleId, hostName);
        });
  }();
  return *store;
}

// Swaps the hook under hooksMutex_; a call that already copied the old hook keeps using it.
void DesiredWritingProfessionStore::setProfessionsFetcher(ProfessionsFetcher fetchProfessions) {
  std::lock_guard lock(hooksMutex_);
  fetchProfessions_ = std::move(fetchProfessions);
}

void DesiredWritingProfessionStore::setTrackEvent(TrackEvent trackEvent) {
  std::lock_guard lock(hooksMutex_);
  trackEvent_ = std::move(trackEvent);
}

// The only place that marks the cache usable. Both callers pass a catalogue that is normalised and
// non-empty.
void DesiredWritingProfessionStore::replaceCache(std::vector<DesiredWritingProfession> catalog) {
  std::unique_lock lock(cacheMutex_);
  professionsCache_ = std::move(catalog);
  cachedCatalogUsable_ = true;
}

// A missing entry, a decoding failure, or a catalogue that normalises to nothing all leave the
// built-in list in place and the cache unusable. Only the decoding failure is logged.
void DesiredWritingProfessionStore::loadCachedCatalog() {
  const std::optional<QByteArray> data = preferences_.dataValue(kCachedCatalogKey);
  if (!data) return;
  QString error;
  const std::optional<std::vector<DesiredWritingProfession>> decoded =
      DesiredWritingProfession::decodeList(*data, &error);
  if (!decoded) {
    logLine(QStringLiteral("[ZQ-Mac][Profession] Failed to load cached profession catalog: ") + error);
    return;
  }
  std::vector<DesiredWritingProfession> normalized = normalizeCatalog(*decoded);
  if (!normalized.empty()) replaceCache(std::move(normalized));
}

// Returns a copy taken under a shared lock, so callers can iterate it while a refresh replaces the
// cache.
std::vector<DesiredWritingProfession> DesiredWritingProfessionStore::professions() const {
  std::shared_lock lock(cacheMutex_);
  return professionsCache_.empty() ? builtInProfessions() : professionsCache_;
}

// Example: " Legal " becomes "legal" and is kept if the catalogue has it. std::nullopt or
// "unknown" gives "general", even when a fetched catalogue lacks "general".
QString DesiredWritingProfessionStore::normalizedProfessionID(const std::optional<QString>& id) const {
  const QString candidate = id.value_or(QString()).trimmed().toLower();
  const std::vector<DesiredWritingProfession> catalog = professions();
  const bool known =
      std::any_of(catalog.begin(), catalog.end(), [&](const DesiredWritingProfession& p) { return p.id == candidate; });
  return known ? candidate : kGeneralID;
}

// Looks in the catalogue first, then in the built-ins, because "general" may be missing from a
// fetched catalogue; front() is the last resort.
DesiredWritingProfession DesiredWritingProfessionStore::selectedProfession() const {
  const QString id = normalizedProfessionID(preferences_.stringValue(kSelectedProfessionKey));
  const auto find = [&](const std::vector<DesiredWritingProfession>& list) -> const DesiredWritingProfession* {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const DesiredWritingProfession& p) { return p.id == id; });
    return it == list.end() ? nullptr : &*it;
  };
  const std::vector<DesiredWritingProfession> catalog = professions();
  if (const DesiredWritingProfession* entry = find(catalog)) return *entry;
  if (const DesiredWritingProfession* entry = find(builtInProfessions())) return *entry;
  return builtInProfessions().front();
}

// Stores the id and posts the change even when the id is unchanged. With track set, it also
// reports the id, naming the host by the trait store's resolved application or
// kCurrentApplicationName.
void DesiredWritingProfessionStore::selectProfession(const QString& id, bool track) {
  const QString normalized = normalizedProfessionID(id);
  preferences_.setString(kSelectedProfessionKey, normalized);
  notifications_.postOnMain(DesiredWritingTraitStore::kProfessionStateDidChange);
  if (!track) return;

  const std::optional<QString> resolved = traits_.resolvedBundleID();
  const QString hostName =
      resolved ? traits_.bundleDisplayName(*resolved) : DesiredWritingTraitStore::kCurrentApplicationName;
  const std::optional<QString> hostBundleID = traits_.resolvedBundleID();
  TrackEvent send;
  {
    std::lock_guard lock(hooksMutex_);
    send = trackEvent_;
  }
  if (send) {
    send(QStringLiteral("writing_profession_updated"), {{QStringLiteral("professionId"), normalized}}, hostBundleID,
         hostName);
  }
}

// An application with no stored profession, or one the catalogue lacks, gets "general". The change
// is not reported as a user action.
void DesiredWritingProfessionStore::applyProfession(const QString& bundleID) {
  const QString id = normalizedProfessionID(configuration_.professionId(bundleID));
  selectProfession(id, false);
  logLine(QStringLiteral("[ZQ-Mac][Profession] Applied profession '") + id + QStringLiteral("' for bundleID ") +
          bundleID);
}

// Writes the catalogue and stamps the fetch time from the scheduler's wall clock. The version is
// kept only when the backend gave a non-empty one.
void DesiredWritingProfessionStore::persistCatalog(const std::vector<DesiredWritingProfession>& catalog,
                                                   const std::optional<QString>& version) {
  // Encoding a list of strings into JSON cannot fail here, so there is no failure line to write.
  preferences_.setData(kCachedCatalogKey, DesiredWritingProfession::encodeList(catalog));
  preferences_.setDate(kCachedCatalogFetchedAtKey, scheduler_.wallNow());
  if (version && !version->isEmpty()) {
    preferences_.setString(kCachedCatalogVersionKey, *version);
  } else {
    // An older version no longer describes the stored catalogue; offering it to the backend could
    // earn a "not modified" for a catalogue we no longer hold.
    preferences_.remove(kCachedCatalogVersionKey);
  }
}

// Each early exit answers professions() unchanged: no hook, a failed request, "not modified", or
// nothing left after normalising. Only a non-empty new catalogue goes on to replace the cache, be
// persisted and trigger re-selection.
QCoro::Task<std::vector<DesiredWritingProfession>> DesiredWritingProfessionStore::refreshCatalog() {
  std::optional<QString> version = preferences_.stringValue(kCachedCatalogVersionKey);
  {
    // "Not modified" keeps whatever the cache holds, so the version is only worth sending when the
    // cache really holds the catalogue it names.
    std::shared_lock lock(cacheMutex_);
    if (!cachedCatalogUsable_) version.reset();
  }
  // The hook is copied under hooksMutex_ and called after the lock is released, so the mutex is
  // never held across the co_await.
  ProfessionsFetcher fetch;
  {
    std::lock_guard lock(hooksMutex_);
    fetch = fetchProfessions_;
  }
  if (!fetch) {
    logLine(QStringLiteral("[ZQ-Mac][Profession] Failed to refresh professions catalog: no backend client"));
    co_return professions();
  }

  const BackendResult<ProfessionsResponseDTO> result = co_await fetch(version);
  if (!result) {
    logLine(QStringLiteral("[ZQ-Mac][Profession] Failed to refresh professions catalog: ") +
            result.error().description());
    co_return professions();
  }
  const ProfessionsResponseDTO& response = result.value();
  // A missing notModified flag counts as false. "Not modified" only updates the fetch time,
  // keeping both the catalogue and the stored version.
  if (response.notModified.value_or(false)) {
    preferences_.setDate(kCachedCatalogFetchedAtKey, scheduler_.wallNow());
    co_return professions();
  }

  std::vector<DesiredWritingProfession> fetched;
  fetched.reserve(response.professions.size());
  for (const ProfessionStyleDTO& dto : response.professions) fetched.push_back({dto.id, dto.label, dto.description});
  std::vector<DesiredWritingProfession> catalog = normalizeCatalog(fetched);
  // An answer whose entries are all dropped by normalizeCatalog is ignored, so the store never
  // ends up empty.
  if (catalog.empty()) co_return professions();

  // The cache must hold the new catalogue before re-selection, because normalizedProfessionID
  // checks the stored id against professions(). A selection the new catalogue lacks becomes
  // "general", and ProfessionStateDidChange is posted either way.
  replaceCache(catalog);
  persistCatalog(catalog, response.version);
  selectProfession(normalizedProfessionID(preferences_.stringValue(kSelectedProfessionKey)), false);
  logLine(QStringLiteral("[ZQ-Mac][Profession] Refreshed professions catalog (%1 entries)").arg(catalog.size()));
  co_return catalog;
}

}  // namespace zq
