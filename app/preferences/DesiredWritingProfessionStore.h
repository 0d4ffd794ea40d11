#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

#include <QCoroTask>

#include "app/backend/BackendRequestError.h"
#include "app/backend/BackendWireTypes.h"
#include "app/preferences/DesiredWritingProfession.h"

namespace zq::platform {
class NotificationCenter;
class Preferences;
class Scheduler;
}  // namespace zq::platform

namespace zq {

class BundleIDConfigurationService;
class DesiredWritingTraitStore;

// The professions catalogue (built in, refreshed from the backend once per launch and cached in the
// user defaults) and the selected profession, which follows the frontmost application. Called on
// the main thread; "ProfessionStateDidChange" is always posted on a later turn of the main queue.
class DesiredWritingProfessionStore {
 public:
  // Fetches the catalogue; with a version, the backend may answer "not modified".
  using ProfessionsFetcher =
      std::function<QCoro::Task<BackendResult<ProfessionsResponseDTO>>(std::optional<QString> cachedVersion)>;
  using TrackEvent =
      std::function<void(const QString& event, const QMap<QString, QString>& properties,
                         const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName)>;

  static const QString kSelectedProfessionKey;      // "zq.selectedProfessionId"
  static const QString kCachedCatalogKey;           // "zq.professions.catalog"
  static const QString kCachedCatalogVersionKey;    // "zq.professions.catalog.version"
  static const QString kCachedCatalogFetchedAtKey;  // "zq.professions.catalog.fetchedAt"
  static const QString kGeneralID;                  // "general"

  static const std::vector<DesiredWritingProfession>& builtInProfessions();
  // Lower-cased ids; entries with an empty id or a blank label dropped; a later duplicate id
  // replaces an earlier one; built-in ids first in built-in order, then the rest by label
  // (localised, case-insensitive).
  static std::vector<DesiredWritingProfession> normalizeCatalog(const std::vector<DesiredWritingProfession>& list);

  // Loads the cached catalogue at once.
  DesiredWritingProfessionStore(platform::Scheduler& scheduler, platform::Preferences& preferences,
                                platform::NotificationCenter& notifications,
                                BundleIDConfigurationService& configuration, DesiredWritingTraitStore& traits,
                                ProfessionsFetcher fetchProfessions = {}, TrackEvent trackEvent = {});
  DesiredWritingProfessionStore(const DesiredWritingProfessionStore&) = delete;
  DesiredWritingProfessionStore& operator=(const DesiredWritingProfessionStore&) = delete;

  // Built on first use from Platform::current(), the shared configuration service, trait store and
  // backend client (professions and usage events); never released.
  static DesiredWritingProfessionStore& shared();
  void setProfessionsFetcher(ProfessionsFetcher fetchProfessions);
  void setTrackEvent(TrackEvent trackEvent);

  // The cached catalogue, or the built-in list when the cache is empty.
  std::vector<DesiredWritingProfession> professions() const;
  // Trimmed and lower-cased; an id of the catalogue, else "general".
  QString normalizedProfessionID(const std::optional<QString>& id) const;
  DesiredWritingProfession selectedProfession() const;
  void selectProfession(const QString& id, bool track);
  // Selects the application's stored profession, or "general" when it has none.
  void applyProfession(const QString& bundleID);
  // Never fails towards the caller: answers the catalogue as it stands after the refresh.
  QCoro::Task<std::vector<DesiredWritingProfession>> refreshCatalog();

 private:
  void loadCachedCatalog();
  void persistCatalog(const std::vector<DesiredWritingProfession>& catalog, const std::optional<QString>& version);
  void replaceCache(std::vector<DesiredWritingProfession> catalog);

  platform::Scheduler& scheduler_;
  platform::Preferences& preferences_;
  platform::NotificationCenter& notifications_;
  BundleIDConfigurationService& configuration_;
  DesiredWritingTraitStore& traits_;

  mutable std::mutex hooksMutex_;
  ProfessionsFetcher fetchProfessions_;
  TrackEvent trackEvent_;

  mutable std::shared_mutex cacheMutex_;
  std::vector<DesiredWritingProfession> professionsCache_;
  // Whether the stored catalogue is the one the stored version describes: only then may the version
  // be offered to the backend, since a "not modified" answer keeps whatever is in the cache.
  bool cachedCatalogUsable_ = false;
};

}  // namespace zq
