#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <vector>

#include "app/preferences/ApplicationLookup.h"
#include "app/preferences/DesiredWritingTrait.h"

namespace zq::platform {
class NotificationCenter;
class Preferences;
}  // namespace zq::platform

namespace zq {

class BundleIDConfigurationService;
class BundleTraitDefaults;

// The writing traits: the built-in catalogue, the user's desired set (kept only in the user
// defaults), the application all writing preferences currently apply to, each application's
// remembered trait states and usage counts (through the configuration service), and the trait
// text of a rewrite request. Called on the main thread; notifications are always posted on a later
// turn of the main queue, never inline.
class DesiredWritingTraitStore {
 public:
  // Event name, properties, host bundle identifier, host name.
  using TrackEvent =
      std::function<void(const QString& event, const QMap<QString, QString>& properties,
                         const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName)>;

  static const QString kDesiredTraitIDsKey;        // "zq.desiredWritingTraitIDs"
  static const QString kReportedBundleIDsKey;      // "zq.reportedBundleIds"
  static const QString kTraitStateDidChange;       // "TraitStateDidChange"
  static const QString kProfessionStateDidChange;  // "ProfessionStateDidChange"
  static const QString kBundleIDDidChange;         // "BundleIDDidChange", user info {"bundleId": id}
  static const QString kCurrentApplicationName;    // "Current Application"

  // --- The catalogue ---
  static const std::vector<DesiredWritingTrait>& allTraits();  // twelve, in catalogue order
  static const std::set<QString>& hiddenTraitIDs();            // never offered for selection
  static const std::set<QString>& defaultTraitIDs();           // {natural, friendly}
  static bool isKnownTraitID(const QString& id);               // case-sensitive
  static std::vector<DesiredWritingTrait> visibleTraits();     // nine, catalogue order
  // The known ids among `ids`, in catalogue order, each once.
  static QStringList knownIDsInCatalogOrder(const std::set<QString>& ids);

  DesiredWritingTraitStore(platform::Preferences& preferences, platform::NotificationCenter& notifications,
                           BundleIDConfigurationService& configuration, BundleTraitDefaults& defaults,
                           ApplicationLookup lookup = {}, TrackEvent trackEvent = {});
  DesiredWritingTraitStore(const DesiredWritingTraitStore&) = delete;
  DesiredWritingTraitStore& operator=(const DesiredWritingTraitStore&) = delete;

  // Built on first use from Platform::current(), the shared configuration service and the backend
  // client's usage events; the composition root wires the lookup (makeApplicationLookup).
  static DesiredWritingTraitStore& shared();
  void setApplicationLookup(ApplicationLookup lookup);
  void setTrackEvent(TrackEvent trackEvent);

  // --- Selection ---
  // The stored set; the default set (written back) when nothing usable is stored. A stored empty
  // list is the user's choice and stays empty.
  std::set<QString> desiredWritingTraitIDs();
  void saveDesiredWritingTraitIDs(const std::set<QString>& ids, bool track);
  std::set<QString> toggleDesiredWritingTrait(const QString& id);
  // The visible traits, most used first for the resolved application; ties keep catalogue order.
  std::vector<DesiredWritingTrait> orderedTraits(const std::optional<QString>& preferredBundleID = std::nullopt);
  // Catalogue entries (hidden ones included) in the desired set, catalogue order.
  std::vector<DesiredWritingTrait> selectedTraits();

  // --- Active application ---
  void setActiveBundleID(const QString& bundleID);
  std::optional<QString> activeBundleID() const;
  // The preferred id, else the active id, else the accessibility host key, else the frontmost
  // application's identifier; each route is logged.
  std::optional<QString> resolvedBundleID(const std::optional<QString>& preferredBundleID = std::nullopt) const;
  // A running application's name, else its desktop entry's name, else a name made from the
  // identifier's last component, else the identifier itself.
  QString bundleDisplayName(const QString& bundleID) const;

  // --- Per-application memory ---
  void applyTraitStates(const QString& bundleID);
  std::optional<std::map<QString, bool>> cachedTraitStates(const QString& bundleID) const;
  void cacheTraitStatesForActiveBundle();
  void recordTraitUsage(const QStringList& traitIDs, const std::optional<QString>& preferredBundleID);
  void reportBundleDiscovery(const QString& bundleID);

  // --- Rewrite request ---
  std::vector<DesiredWritingTrait> promptTraits();
  QStringList promptTraitIDs();
  QString promptTraitLines();

 private:
  ApplicationLookup lookup() const;
  void sendEvent(const QString& event, const QMap<QString, QString>& properties,
                 const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) const;

  platform::Preferences& preferences_;
  platform::NotificationCenter& notifications_;
  BundleIDConfigurationService& configuration_;
  BundleTraitDefaults& defaults_;

  mutable std::mutex hooksMutex_;
  ApplicationLookup lookup_;
  TrackEvent trackEvent_;

  mutable std::shared_mutex activeMutex_;
  std::optional<QString> activeBundleID_;
};

}  // namespace zq
