/*
 * Keeps an in-memory copy of the store's per-application configurations for the strategy window
 * and sends every edit to the store. Each edit and each store change notification calls
 * loadConfigurations, which queues a reload instead of reloading at once. The reload reads the
 * whole list and registers the frontmost browser-document key when it is missing. It then replaces
 * the copy and emits configurationsChanged. The migration runs before the first load is queued, so
 * that load already sees migrated entries. Sorting works on a copy and never changes the loaded
 * order.
 */
#include "app/settings/BundleIDManagementViewModel.h"

#include <QCollator>
#include <QPointer>
#include <algorithm>

#include "app/preferences/BundleIDConfigurationService.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/Scheduler.h"
#include "platform/x11/Workspace.h"

namespace zq {

const QString BundleIDManagementViewModel::kBrowserDocumentSuffix = QStringLiteral(" (Google Docs)");

namespace {

const QString kWindowLog = QStringLiteral("[ZQ-Mac][BundleIDWindow] ");

}  // namespace

BundleIDManagementViewModel::BundleIDManagementViewModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // Every service except workspace and currentHostKey is required, and only builds with assertions
  // enabled check this.
  Q_ASSERT(services_.store && services_.scheduler && services_.notifications && services_.preferences);
  runMigrationIfNeeded();
  loadConfigurations();
  // The token removes the registration with the model; a queued reload checks the model first.
  QPointer<BundleIDManagementViewModel> weak(this);
  // The observer only queues a reload, so each notification leads to its own queued reload that
  // reads the store again.
  notificationObserver_ = services_.notifications->addObserver(BundleIDConfigurationService::kDidChangeNotification,
                                                               [weak](const platform::Notification&) {
                                                                 if (weak) weak->loadConfigurations();
                                                               });
}

BundleIDManagementViewModel::~BundleIDManagementViewModel() = default;

void BundleIDManagementViewModel::runMigrationIfNeeded() {
  platform::Preferences& preferences = *services_.preferences;
  // An absent flag counts as not migrated. The flag is written only after the store call.
  if (preferences.boolValue(BundleIDConfigurationService::kMigrationCompletedKey).value_or(false)) return;
  logLine(kWindowLog + "Migration not completed, running now");
  services_.store->migrateHardcodedStrategies();
  preferences.setBool(BundleIDConfigurationService::kMigrationCompletedKey, true);
  logLine(kWindowLog + "Migration completed");
}

void BundleIDManagementViewModel::loadConfigurations() {
  QPointer<BundleIDManagementViewModel> weak(this);
  // Runs later on the scheduler, never inside the caller; the weak pointer drops the reload if the
  // model is destroyed first.
  services_.scheduler->async([weak]() {
    if (weak) weak->reload();
  });
}

void BundleIDManagementViewModel::reload() {
  std::vector<BundleIDConfiguration> list = services_.store->allConfigurations();
  // A missing key function, or one that returns nothing, skips registration.
  const std::optional<QString> key = services_.currentHostKey ? services_.currentHostKey() : std::nullopt;
  if (key) {
    // This is the text before the first '['. For "app[site]" it is "app". A key without '[' is its
    // own prefix, so it is not a document key, and plain application keys are never registered
    // here.
    const QString prefix = key->section(QLatin1Char('['), 0, 0);
    const bool isDocumentKey = prefix != *key;
    const bool known =
        std::any_of(list.begin(), list.end(), [&](const BundleIDConfiguration& c) { return c.bundleId == *key; });
    // Registering posts the store's change notification, which reloads; registering a key that is
    // already listed would start that cycle again for as long as the browser stays in front.
    if (isDocumentKey && !known) {
      // The list is read again at once, so this reload already includes the new entry.
      services_.store->recordBundleUsage(*key, hostKeyDisplayName(*key));
      list = services_.store->allConfigurations();
    }
  }
  // The list is replaced whole and then announced; views read it through configurations() or
  // sortedConfigurations().
  configurations_ = std::move(list);
  emit configurationsChanged();
}

QString BundleIDManagementViewModel::hostKeyDisplayName(const QString& key) const {
  // Both brackets must appear somewhere in the key; otherwise the key is shown unchanged.
  if (!key.contains(QLatin1Char('[')) || !key.contains(QLatin1Char(']'))) return key;
  const QString prefix = key.section(QLatin1Char('['), 0, 0);
  QString host = key;
  // For "app[site]", removing "app[" and then "]" leaves the host "site".
  host.remove(prefix + QLatin1Char('['));
  host.remove(QLatin1Char(']'));
  QString name;
  if (services_.workspace) {
    // The name comes from whatever application is frontmost now, not from the key. Without a
    // workspace or a name, the prefix is used instead.
    if (const std::optional<platform::RunningApplication> front = services_.workspace->frontmostApplication()) {
      name = front->localizedName;
    }
  }
  if (name.isEmpty()) name = prefix;
  // A host containing the document editor host gets the fixed suffix, so a name of "Browser" gives
  // "Browser (Google Docs)". Any other host gives "Browser (site)".
  if (host.contains(BundleIDConfigurationService::kDocumentEditorHost)) return name + kBrowserDocumentSuffix;
  return name + QStringLiteral(" (") + host + QLatin1Char(')');
}

std::vector<BundleIDConfiguration> BundleIDManagementViewModel::sortedConfigurations() const {
  std::vector<BundleIDConfiguration> sorted = configurations_;
  // The two text columns compare case-insensitively and locale-aware; the date columns compare
  // directly.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  auto less = [&](const BundleIDConfiguration& a, const BundleIDConfiguration& b) {
    switch (sortColumn_) {
      case SortColumn::application:
        return collator.compare(a.appName, b.appName) < 0;
      case SortColumn::bundleId:
        return collator.compare(a.bundleId, b.bundleId) < 0;
      case SortColumn::discovered:
        return a.dateDiscovered < b.dateDiscovered;
      case SortColumn::lastUsed:
        return a.lastUsed < b.lastUsed;
    }
    return false;
  };
  std::stable_sort(sorted.begin(), sorted.end(), less);
  if (sortOrder_ == SortOrder::descending) std::reverse(sorted.begin(), sorted.end());
  return sorted;
}

void BundleIDManagementViewModel::toggleSort(SortColumn column) {
  if (column == sortColumn_) {
    sortOrder_ = sortOrder_ == SortOrder::ascending ? SortOrder::descending : SortOrder::ascending;
  } else {
    sortColumn_ = column;
    sortOrder_ = SortOrder::ascending;
  }
  emit sortChanged();
}

bool BundleIDManagementViewModel::hasOverrides(const BundleIDConfiguration& c) {
  return c.readStrategyOverride || c.writeStrategyOverride || c.traitStates || c.professionId;
}

int BundleIDManagementViewModel::overrideCount() const {
  // Counts over the loaded copy, so it reflects the last reload, not edits whose reload is still
  // queued.
  return int(std::count_if(configurations_.begin(), configurations_.end(), &hasOverrides));
}

void BundleIDManagementViewModel::updateReadStrategy(const QString& bundleId,
                                                     const std::optional<ReadStrategy>& strategy) {
  // The edit reaches the store at once, but the visible list changes only when the queued reload
  // runs.
  services_.store->setReadStrategy(strategy, bundleId);
  loadConfigurations();
}

void BundleIDManagementViewModel::updateWriteStrategy(const QString& bundleId,
                                                      const std::optional<WriteStrategy>& strategy) {
  services_.store->setWriteStrategy(strategy, bundleId);
  loadConfigurations();
}

void BundleIDManagementViewModel::resetToDefault(const QString& bundleId) {
  // The store clears both strategies, the trait states and the profession and logs the reset.
  services_.store->resetOverrides(bundleId);
  loadConfigurations();
}

void BundleIDManagementViewModel::removeConfiguration(const QString& bundleId) {
  // If this is a document key that is still frontmost, the next reload registers it again.
  services_.store->removeConfiguration(bundleId);
  loadConfigurations();
}

std::optional<QString> BundleIDManagementViewModel::exportConfiguration() const {
  return services_.store->exportConfigurationJSON();
}

bool BundleIDManagementViewModel::importConfiguration(const QString& json, QString* error) {
  return services_.store->importConfigurationJSON(json, error);
}

}  // namespace zq
