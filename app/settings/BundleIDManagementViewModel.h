#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/preferences/BundleIDConfiguration.h"
#include "app/preferences/ReadStrategy.h"
#include "app/preferences/WriteStrategy.h"
#include "app/settings/SortColumn.h"
#include "platform/foundation/NotificationCenter.h"

namespace zq::platform {
class Preferences;
class Scheduler;
class Workspace;
}  // namespace zq::platform

namespace zq {

class BundleIDConfigurationService;

// What the strategy window shows and edits: every per-application configuration as last loaded
// from the store (the one source of truth), its sort, and the edits, each followed by a reload.
// Main thread only.
class BundleIDManagementViewModel : public QObject {
  Q_OBJECT

 public:
  static const QString kBrowserDocumentSuffix;  // " (Google Docs)"

  struct Services {
    BundleIDConfigurationService* store = nullptr;
    platform::Scheduler* scheduler = nullptr;
    platform::NotificationCenter* notifications = nullptr;
    platform::Preferences* preferences = nullptr;
    // The frontmost application, for the name of a browser-document key; null: none.
    platform::Workspace* workspace = nullptr;
    // The configuration key of the frontmost application (a browser's identifier followed by the
    // document host in square brackets for a document open in a browser); absent: none.
    std::function<std::optional<QString>()> currentHostKey;
  };

  // Runs the migration when it has not run yet, queues the first load and follows the store's
  // change notification.
  explicit BundleIDManagementViewModel(Services services, QObject* parent = nullptr);
  ~BundleIDManagementViewModel() override;

  const std::vector<BundleIDConfiguration>& configurations() const { return configurations_; }
  SortColumn sortColumn() const { return sortColumn_; }
  SortOrder sortOrder() const { return sortOrder_; }

  // Queues one reload on the main queue and returns at once.
  void loadConfigurations();
  // The configurations by the sort column and order; stable, and descending is exactly the
  // reverse of ascending, so equal keys appear in reverse store order.
  std::vector<BundleIDConfiguration> sortedConfigurations() const;
  // Same column: the direction flips. Another column: that column, ascending.
  void toggleSort(SortColumn column);
  // Entries with any override: either strategy, trait states (even an empty map) or profession.
  int overrideCount() const;
  static bool hasOverrides(const BundleIDConfiguration& configuration);

  // No strategy clears the override.
  void updateReadStrategy(const QString& bundleId, const std::optional<ReadStrategy>& strategy);
  void updateWriteStrategy(const QString& bundleId, const std::optional<WriteStrategy>& strategy);
  void resetToDefault(const QString& bundleId);
  void removeConfiguration(const QString& bundleId);
  std::optional<QString> exportConfiguration() const;
  // True when the store took the text and saved it; the caller reloads. False with the reason.
  bool importConfiguration(const QString& json, QString* error = nullptr);
  void runMigrationIfNeeded();
  // "Browser (Google Docs)", "Browser (host)"; a key without both brackets unchanged.
  QString hostKeyDisplayName(const QString& key) const;

 signals:
  void configurationsChanged();
  void sortChanged();

 private:
  void reload();

  Services services_;
  std::vector<BundleIDConfiguration> configurations_;
  SortColumn sortColumn_ = SortColumn::lastUsed;
  SortOrder sortOrder_ = SortOrder::descending;
  platform::NotificationCenter::Token notificationObserver_;
};

}  // namespace zq
