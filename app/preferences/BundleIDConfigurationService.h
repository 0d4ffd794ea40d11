#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "app/preferences/BundleIDConfiguration.h"
#include "app/preferences/BundleIDConfigurationFile.h"
#include "app/preferences/ReadStrategy.h"
#include "app/preferences/WriteStrategy.h"
#include "platform/foundation/SerialQueue.h"

namespace zq::platform {
class Scheduler;
class NotificationCenter;
class Preferences;
}  // namespace zq::platform

namespace zq {

// The one owner of the per-application configuration: read and write strategies, trait states and
// counts, and profession for every application (or document-editor site) the user has worked in.
//
// Reads are synchronous in-memory lookups under a shared lock and may run from any thread at once.
// Writes change the in-memory copy under the exclusive lock on the calling thread (so a read made
// after a write already sees it) and queue a whole-file save on a serial queue, so callers never
// wait for the disk. An update passed to updateConfiguration runs under the exclusive lock and
// must not call back into the service.
class BundleIDConfigurationService {
 public:
  // The usage-event entry point: event name, properties, host bundle identifier, host name.
  using TrackEvent =
      std::function<void(const QString& event, const QMap<QString, QString>& properties,
                         const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName)>;
  // The platform's name for an application: a running application's name, else its desktop
  // entry's name; no value when neither is known.
  using AppNameLookup = std::function<std::optional<QString>(const QString& bundleId)>;

  // One row of the built-in strategy table. linuxBundleIds are the identifiers the same
  // application has on Linux; each gets the row's strategies too.
  struct DefaultStrategy {
    QString bundleId;
    std::optional<ReadStrategy> readStrategy;
    std::optional<WriteStrategy> writeStrategy;
    QStringList linuxBundleIds;
  };

  static const QString kConfigFileName;                            // "ai.zenquill.bundleid-config.json"
  static const QString kDidChangeNotification;                     // "BundleIDConfigurationDidChange"
  static const QString kMigrationCompletedKey;                     // "zq.bundleid-migration-completed"
  static const QString kDocumentEditorHost;                        // the web host of document-editor keys
  static const QString kQueueLabel;                                // "ai.zenquill.bundleid-config"
  static constexpr qint64 kMigrationBackdateSeconds = 31'536'000;  // 365 days

  // Loads configFilePath at once (upgrading an older format version).
  BundleIDConfigurationService(platform::Scheduler& scheduler, platform::NotificationCenter& notifications,
                               platform::Preferences& preferences, QString configFilePath, TrackEvent trackEvent = {},
                               AppNameLookup appNameLookup = {});
  ~BundleIDConfigurationService();  // finishes queued saves
  BundleIDConfigurationService(const BundleIDConfigurationService&) = delete;
  BundleIDConfigurationService& operator=(const BundleIDConfigurationService&) = delete;

  // Built on first use from Platform::current() and Paths::bundleIDConfigFile().
  static BundleIDConfigurationService& shared();

  // Wired by the composition root (usage events, platform application names).
  void setTrackEvent(TrackEvent trackEvent);
  void setAppNameLookup(AppNameLookup appNameLookup);

  const QString& configFilePath() const { return configFilePath_; }

  // --- Reads ---
  // The stored override; otherwise clipboardWithAXFallback for the word processor; otherwise none.
  std::optional<ReadStrategy> readStrategy(const QString& key) const;
  std::optional<WriteStrategy> writeStrategy(const QString& key) const;
  std::optional<std::map<QString, bool>> traitStates(const QString& key) const;
  std::optional<std::map<QString, qint64>> traitUsageCounts(const QString& key) const;
  std::optional<QString> professionId(const QString& key) const;
  // Every record, by appName in code-point order (canonically equivalent names equal).
  std::vector<BundleIDConfiguration> allConfigurations() const;
  // The whole configuration in the file format.
  std::optional<QString> exportConfigurationJSON() const;

  // --- Writes (return at once; the file is written from the queue) ---
  void recordBundleUsage(const QString& key, const std::optional<QString>& name = std::nullopt);
  void updateConfiguration(const QString& key, const std::function<void(BundleIDConfiguration&)>& update);
  void storeTraitStates(const std::optional<std::map<QString, bool>>& states, const QString& key);
  void incrementTraitUsageCounts(const QStringList& traitIds, const QString& key);
  void setProfession(const std::optional<QString>& professionId, const QString& key);
  void setReadStrategy(const std::optional<ReadStrategy>& strategy, const QString& key);
  void setWriteStrategy(const std::optional<WriteStrategy>& strategy, const QString& key);
  void resetOverrides(const QString& key);
  void removeConfiguration(const QString& key);
  // Merges the text and saves the result before it answers. False, with nothing changed and the
  // reason in `error`, when the text does not decode as a configuration file, the file on disk
  // belongs to a newer version (which is never rewritten, so the import would be lost), or the
  // merged configuration could not be saved (the records stay as they are on disk).
  bool importConfigurationJSON(const QString& text, QString* error = nullptr);

  // --- Built-in strategies ---
  static const std::vector<DefaultStrategy>& defaultStrategies();
  // Adds a back-dated record for every built-in identifier the configuration does not know yet.
  void migrateHardcodedStrategies();
  // The start-up rule: migrates unless the completed flag is set and the configuration has
  // records; then sets the flag. Answers whether it migrated.
  bool runStartupMigrationIfNeeded();

  // --- Naming ---
  QString appName(const QString& bundleId) const;
  static std::optional<QString> displayName(const std::optional<QString>& key, const std::optional<QString>& name);

  // Blocks until every queued save has been written (tests, orderly shutdown).
  void waitUntilIdle();

 private:
  void loadConfiguration();
  // Runs change under the exclusive lock; queues a save when it answers true.
  void mutate(const std::function<bool(BundleIDConfigurationFile&)>& change);
  void queueSave();
  // On the save queue only; answers why the configuration is not on disk.
  std::optional<QString> saveConfiguration();
  bool moveUnreadableFileAside();
  void sendEvent(const QString& event, const QMap<QString, QString>& properties, const QString& key) const;
  template <typename T>
  std::optional<T> readRecord(const QString& key,
                              const std::function<std::optional<T>(const BundleIDConfiguration&)>& field) const;

  platform::Scheduler& scheduler_;
  platform::NotificationCenter& notifications_;
  platform::Preferences& preferences_;
  const QString configFilePath_;

  mutable std::mutex hooksMutex_;
  TrackEvent trackEvent_;
  AppNameLookup appNameLookup_;

  mutable std::shared_mutex mutex_;
  BundleIDConfigurationFile configuration_;

  // Set by the load, then touched only by saves on the queue.
  bool unreadableFilePending_ = false;  // an undecodable file still sits at configFilePath_
  bool writtenByNewerVersion_ = false;  // the file is a later format: never rewrite it (read-only after the load)
  bool reportedNewerVersion_ = false;
  QDateTime loadedAt_;

  // Last, so it is destroyed first: queued saves finish while everything above still exists.
  platform::SerialQueue saveQueue_;
};

}  // namespace zq
