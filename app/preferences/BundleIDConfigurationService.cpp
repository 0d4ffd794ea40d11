/*
 * Keeps the per-application configuration in memory and mirrors it to one JSON file. The
 * constructor loads the file once. Reads take the shared lock and copy one field out of one
 * record. Ordinary writes go through mutate, which edits the in-memory copy under the exclusive
 * lock and, when something changed, queues saveConfiguration on the serial queue. Each save
 * encodes a snapshot, first moves an undecodable file aside, and never rewrites a file of a newer
 * format. Import is the one write that waits for its save, and it puts the previous configuration
 * back when the save fails.
 */
#include "app/preferences/BundleIDConfigurationService.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "platform/foundation/LogLine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

const QString BundleIDConfigurationService::kConfigFileName = QStringLiteral("ai.zenquill.bundleid-config.json");
const QString BundleIDConfigurationService::kDidChangeNotification = QStringLiteral("BundleIDConfigurationDidChange");
const QString BundleIDConfigurationService::kMigrationCompletedKey = QStringLiteral("zq.bundleid-migration-completed");
const QString BundleIDConfigurationService::kDocumentEditorHost = QStringLiteral("docs.google.com");
const QString BundleIDConfigurationService::kQueueLabel = QStringLiteral("ai.zenquill.bundleid-config");

namespace {

const QString kLogPrefix = QStringLiteral("[ZQ-Mac][BundleIDConfig] ");
// The word processor reads through the clipboard first even without a stored override.
const QString kWordProcessorBundleId = QStringLiteral("com.microsoft.Word");
// Suffix of an unreadable configuration file moved out of the way, followed by a UTC stamp.
const QString kUnreadableSuffix = QStringLiteral(".unreadable-");
// Attempts at finding a free name for a moved-aside file before giving up.
constexpr int kMaxAsideNameAttempts = 1000;

// The platform's list text: ["a", "b"].
QString listText(QStringList ids) {
  // Sorting makes the logged text independent of the caller's order: {"b", "a"} becomes ["a",
  // "b"].
  std::sort(ids.begin(), ids.end());
  for (QString& id : ids) id = QStringLiteral("\"%1\"").arg(id);
  return QStringLiteral("[%1]").arg(ids.join(QStringLiteral(", ")));
}

// Code-point order of the canonical (NFC) forms.
bool appNameLess(const BundleIDConfiguration& a, const BundleIDConfiguration& b) {
  // NFC makes a precomposed accented letter equal to the base letter plus a combining accent.
  // Comparing UCS-4 values orders by code point, not by UTF-16 unit, so characters above U+FFFF
  // sort after U+E000–U+FFFF.
  const QList<uint> left = a.appName.normalized(QString::NormalizationForm_C).toUcs4();
  const QList<uint> right = b.appName.normalized(QString::NormalizationForm_C).toUcs4();
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// Upper-case first letter of each blank-separated word, the rest lower case.
QString capitalizedWords(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool wordStart = true;
  for (const QChar c : text) {
    out += wordStart ? c.toUpper() : c.toLower();
    // The next character starts a word only after a blank, so "visual studio" gives "Visual
    // Studio" and "VSCode" gives "Vscode".
    wordStart = c.isSpace();
  }
  return out;
}

}  // namespace

BundleIDConfigurationService::BundleIDConfigurationService(platform::Scheduler& scheduler,
                                                           platform::NotificationCenter& notifications,
                                                           platform::Preferences& preferences, QString configFilePath,
                                                           TrackEvent trackEvent, AppNameLookup appNameLookup)
    : scheduler_(scheduler),
      notifications_(notifications),
      preferences_(preferences),
      configFilePath_(std::move(configFilePath)),
      trackEvent_(std::move(trackEvent)),
      appNameLookup_(std::move(appNameLookup)),
      saveQueue_(kQueueLabel) {
  // Runs after saveQueue_ is built, since members are initialised in declaration order and
  // saveQueue_ is listed last. The load may queue an upgrade save.
  loadConfiguration();
}

// Queued saves capture this, so they must finish before any member goes away.
BundleIDConfigurationService::~BundleIDConfigurationService() { saveQueue_.waitUntilIdle(); }

BundleIDConfigurationService& BundleIDConfigurationService::shared() {
  // A function-local static, so it is built once on the first call. It starts with no trackEvent
  // or name lookup until the setters supply them.
  static BundleIDConfigurationService instance(
      *platform::Platform::current().scheduler, *platform::Platform::current().notifications,
      *platform::Platform::current().preferences, platform::Paths::bundleIDConfigFile());
  return instance;
}

void BundleIDConfigurationService::setTrackEvent(TrackEvent trackEvent) {
  // The hooks have their own mutex, separate from mutex_. Callers copy the function out under it
  // and call the copy after unlocking.
  std::lock_guard lock(hooksMutex_);
  trackEvent_ = std::move(trackEvent);
}

void BundleIDConfigurationService::setAppNameLookup(AppNameLookup appNameLookup) {
  std::lock_guard lock(hooksMutex_);
  appNameLookup_ = std::move(appNameLookup);
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

void BundleIDConfigurationService::loadConfiguration() {
  std::unique_lock lock(mutex_);
  // loadedAt_ stamps the empty configuration, serves as the lenient decoder's default and the
  // upgrade stamp, and names any file moved aside.
  loadedAt_ = scheduler_.wallNow();
  // Starting from an empty file means every early return below leaves an empty configuration in
  // the current version.
  configuration_ = BundleIDConfigurationFile::empty(loadedAt_);

  QFile file(configFilePath_);
  if (!file.exists()) {
    logLine(kLogPrefix + "Created new empty configuration");
    // No save is queued here: the file first appears with the first write.
    return;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    logLine(kLogPrefix + "Error loading configuration: " + file.errorString());
    // An unopenable file is treated like an undecodable one, so the first save moves it aside
    // instead of overwriting it.
    unreadableFilePending_ = true;
    return;
  }
  const QByteArray data = file.readAll();

  // A later build may store members, strategies or date forms this one does not know. Rewriting
  // its file in our format would drop them, so take what decodes and leave the file alone.
  if (const auto version = BundleIDConfigurationFile::peekVersion(data);
      version && BundleIDConfigurationFile::isNewerThanCurrent(*version)) {
    // Only a numerically later version takes this path ("1.10" beats "1.3"). peekVersion has
    // already found a version member in a JSON object, and decodeLenient fails only on
    // non-objects, so decoded.file is present.
    auto decoded = BundleIDConfigurationFile::decodeLenient(data, loadedAt_);
    configuration_ = std::move(*decoded.file);
    // Set once here and never cleared. It makes every save and every import refuse.
    writtenByNewerVersion_ = true;
    logLine(kLogPrefix + QStringLiteral("Configuration version %1 is newer than %2: loaded %3 entries, skipped %4; "
                                        "the file will not be changed")
                             .arg(*version, BundleIDConfigurationFile::kCurrentVersion)
                             .arg(configuration_.bundleIDs.size())
                             .arg(decoded.skippedRecords));
    return;
  }

  // The strict decoder rejects the whole file when any member is missing or any record is invalid.
  auto decoded = BundleIDConfigurationFile::decode(data);
  if (!decoded.file) {
    // The file stays where it is until the first save moves it aside, so overrides in it can
    // still be recovered by hand.
    logLine(kLogPrefix + "Error loading configuration: " + decoded.error);
    unreadableFilePending_ = true;
    return;
  }
  configuration_ = std::move(*decoded.file);
  logLine(kLogPrefix + QStringLiteral("Loaded configuration with %1 entries").arg(configuration_.bundleIDs.size()));

  // Version upgrade: the records carry over unchanged; only the version and stamp move.
  if (configuration_.version != BundleIDConfigurationFile::kCurrentVersion) {
    // Reached for an older version, or one that does not parse as a number. The save is queued
    // rather than run here because it needs the shared lock, which this method still holds
    // exclusively.
    configuration_.version = BundleIDConfigurationFile::kCurrentVersion;
    configuration_.lastModified = loadedAt_;
    queueSave();
  }
}

void BundleIDConfigurationService::queueSave() {
  // The lambda captures this. The destructor's wait keeps the pointer valid.
  saveQueue_.async([this] { saveConfiguration(); });
}

std::optional<QString> BundleIDConfigurationService::saveConfiguration() {
  // writtenByNewerVersion_ never changes after the load, so every save ends here. The log line
  // appears only once.
  if (writtenByNewerVersion_) {
    if (!reportedNewerVersion_) {
      reportedNewerVersion_ = true;
      logLine(kLogPrefix + "Not saving configuration: the file was written by a newer version");
    }
    return QStringLiteral("the file was written by a newer version");
  }

  // The snapshot is copied under the shared lock so that encoding and disk work do not hold up
  // writers. Any later change queues its own save behind this one on the serial queue.
  BundleIDConfigurationFile snapshot;
  {
    std::shared_lock lock(mutex_);
    snapshot = configuration_;
  }
  const QByteArray text = snapshot.toJson();

  // Nothing is written while the undecodable file cannot be moved. unreadableFilePending_ stays
  // set, so the next save tries the move again.
  if (unreadableFilePending_ && !moveUnreadableFileAside()) {
    return QStringLiteral("the unreadable file could not be moved aside");
  }
  // The returned error text is handed back unchanged. An empty result means the file was saved.
  if (const auto error = platform::PrivateFiles::saveAtomically(configFilePath_, text)) {
    logLine(kLogPrefix + "Error saving configuration: " + *error);
    return error;
  }
  logLine(kLogPrefix + QStringLiteral("Saved configuration with %1 entries").arg(snapshot.bundleIDs.size()));
  return std::nullopt;
}

bool BundleIDConfigurationService::moveUnreadableFileAside() {
  if (!QFileInfo::exists(configFilePath_)) {
    // The file vanished between the load and this save, so there is nothing left to preserve.
    unreadableFilePending_ = false;  // gone meanwhile: nothing left to protect
    return true;
  }
  // The stamp is loadedAt_ in UTC as yyyyMMdd'T'HHmmss'Z'. Every retry during one launch therefore
  // uses the same base name.
  const QString base =
      configFilePath_ + kUnreadableSuffix + loadedAt_.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
  for (int attempt = 0; attempt < kMaxAsideNameAttempts; ++attempt) {
    const QString target = attempt == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(attempt + 1);
    // Taken names are skipped. Attempt 0 uses the base, attempt 1 adds "-2", and attempt 999 adds
    // "-1000".
    if (QFileInfo::exists(target)) continue;
    // The first failed rename ends the search; no further names are tried.
    if (!QFile::rename(configFilePath_, target)) break;
    unreadableFilePending_ = false;
    logLine(kLogPrefix + "Moved unreadable configuration aside to " + target);
    return true;
  }
  // Never write over a file we could not read: the save waits until the file can be moved.
  logLine(kLogPrefix + "Error saving configuration: could not move the unreadable file aside");
  return false;
}

void BundleIDConfigurationService::waitUntilIdle() { saveQueue_.waitUntilIdle(); }

void BundleIDConfigurationService::mutate(const std::function<bool(BundleIDConfigurationFile&)>& change) {
  bool changed = false;
  {
    // change runs under the exclusive lock and must not call back into the service. The save is
    // queued only after the lock is released.
    std::unique_lock lock(mutex_);
    changed = change(configuration_);
  }
  if (changed) queueSave();
}

// ---------------------------------------------------------------------------------------------
// Reads

template <typename T>
std::optional<T> BundleIDConfigurationService::readRecord(
    const QString& key, const std::function<std::optional<T>(const BundleIDConfiguration&)>& field) const {
  std::shared_lock lock(mutex_);
  const auto it = configuration_.bundleIDs.find(key);
  if (it == configuration_.bundleIDs.end()) return std::nullopt;
  // field runs while the lock is held, and its optional is returned by value, so later writes do
  // not affect the result.
  return field(it->second);
}

std::optional<ReadStrategy> BundleIDConfigurationService::readStrategy(const QString& key) const {
  const auto stored = readRecord<ReadStrategy>(key, [](const auto& r) { return r.readStrategyOverride; });
  if (stored) return stored;
  // Applies only when no override is stored: either the key has no record, or its override was
  // cleared. A record created by recordBundleUsage already stores axWithClipboardFallback.
  if (key == kWordProcessorBundleId) return ReadStrategy::clipboardWithAXFallback;
  return std::nullopt;
}

std::optional<WriteStrategy> BundleIDConfigurationService::writeStrategy(const QString& key) const {
  return readRecord<WriteStrategy>(key, [](const auto& r) { return r.writeStrategyOverride; });
}

std::optional<std::map<QString, bool>> BundleIDConfigurationService::traitStates(const QString& key) const {
  return readRecord<std::map<QString, bool>>(key, [](const auto& r) { return r.traitStates; });
}

std::optional<std::map<QString, qint64>> BundleIDConfigurationService::traitUsageCounts(const QString& key) const {
  return readRecord<std::map<QString, qint64>>(key, [](const auto& r) { return r.traitUsageCounts; });
}

std::optional<QString> BundleIDConfigurationService::professionId(const QString& key) const {
  return readRecord<QString>(key, [](const auto& r) { return r.professionId; });
}

std::vector<BundleIDConfiguration> BundleIDConfigurationService::allConfigurations() const {
  std::vector<BundleIDConfiguration> records;
  {
    std::shared_lock lock(mutex_);
    records.reserve(configuration_.bundleIDs.size());
    for (const auto& [key, record] : configuration_.bundleIDs) records.push_back(record);
  }
  // Sorting happens after unlocking, on the copies. The stable sort keeps the map's key order
  // among equal names.
  std::stable_sort(records.begin(), records.end(), appNameLess);
  return records;
}

std::optional<QString> BundleIDConfigurationService::exportConfigurationJSON() const {
  std::shared_lock lock(mutex_);
  // The shown code always returns a value.
  return QString::fromUtf8(configuration_.toJson());
}

// ---------------------------------------------------------------------------------------------
// Writes

void BundleIDConfigurationService::recordBundleUsage(const QString& key, const std::optional<QString>& name) {
  // The name is resolved before mutate because appName may call the lookup hook, and that should
  // stay outside the exclusive lock. Existing records keep their stored appName.
  const QString appNameForKey = name ? *name : appName(key);
  const QDateTime moment = scheduler_.wallNow();
  mutate([&](BundleIDConfigurationFile& config) {
    if (auto it = config.bundleIDs.find(key); it != config.bundleIDs.end()) {
      it->second.lastUsed = moment;
      logLine(kLogPrefix + "Updated existing bundleID: " + key);
    } else {
      BundleIDConfiguration record;
      record.bundleId = key;
      record.appName = appNameForKey;
      record.dateDiscovered = moment;
      record.lastUsed = moment;
      // New records start with explicit overrides rather than none.
      record.readStrategyOverride = ReadStrategy::axWithClipboardFallback;
      record.writeStrategyOverride = WriteStrategy::plainPaste;
      config.bundleIDs.emplace(key, std::move(record));
      logLine(kLogPrefix + "Discovered new bundleID: " + key + " (" + appNameForKey + ")");
    }
    // Both branches answer true, so every call queues a save, including one that only updates
    // lastUsed.
    config.lastModified = moment;
    return true;
  });
  // Among the writes shown, only this one posts the change notification.
  notifications_.postOnMain(kDidChangeNotification);
}

void BundleIDConfigurationService::updateConfiguration(const QString& key,
                                                       const std::function<void(BundleIDConfiguration&)>& update) {
  const QDateTime moment = scheduler_.wallNow();
  mutate([&](BundleIDConfigurationFile& config) {
    auto it = config.bundleIDs.find(key);
    // An unknown key creates nothing and saves nothing. Callers still log and send their events.
    if (it == config.bundleIDs.end()) return false;
    // The update edits a copy, so an exception leaves the stored record untouched.
    BundleIDConfiguration copy = it->second;
    update(copy);
    // Set after the update runs, so an update cannot choose its own lastUsed.
    copy.lastUsed = moment;
    it->second = std::move(copy);
    config.lastModified = moment;
    return true;
  });
}

void BundleIDConfigurationService::storeTraitStates(const std::optional<std::map<QString, bool>>& states,
                                                    const QString& key) {
  // nullopt clears the stored states.
  updateConfiguration(key, [&](BundleIDConfiguration& r) { r.traitStates = states; });
  if (!states) {
    logLine(kLogPrefix + "Cleared trait states for " + key);
    return;
  }
  QStringList enabled;
  QStringList disabled;
  // Splits the map for the log: {"a": true, "b": false} logs enabled=["a"], disabled=["b"].
  for (const auto& [id, on] : *states) (on ? enabled : disabled) << id;
  logLine(kLogPrefix + "Stored trait states for " + key + ": enabled=" + listText(enabled) +
          ", disabled=" + listText(disabled));
}

void BundleIDConfigurationService::incrementTraitUsageCounts(const QStringList& traitIds, const QString& key) {
  // An empty list returns early, with no lastUsed change and no save.
  if (traitIds.isEmpty()) return;
  updateConfiguration(key, [&](BundleIDConfiguration& r) {
    // A missing map starts empty. counts[id] inserts 0, so a new id ends at 1, and a list ["x",
    // "x"] adds 2.
    auto counts = r.traitUsageCounts.value_or(std::map<QString, qint64>{});
    for (const QString& id : traitIds) {
      // A count read from a file can already sit at the top of the range: it stays there.
      qint64& count = counts[id];
      // Without the cap, incrementing the maximum would be signed overflow.
      if (count < std::numeric_limits<qint64>::max()) ++count;
    }
    r.traitUsageCounts = std::move(counts);
  });
  logLine(kLogPrefix + "Incremented trait usage counts for " + key + ": " + listText(traitIds));
}

void BundleIDConfigurationService::setProfession(const std::optional<QString>& id, const QString& key) {
  updateConfiguration(key, [&](BundleIDConfiguration& r) { r.professionId = id; });
  // A cleared profession is reported as "general". The event is sent even when the key has no
  // record.
  sendEvent(QStringLiteral("bundle_profession_updated"),
            {{QStringLiteral("professionId"), id.value_or(QStringLiteral("general"))}}, key);
}

void BundleIDConfigurationService::setReadStrategy(const std::optional<ReadStrategy>& strategy, const QString& key) {
  updateConfiguration(key, [&](BundleIDConfiguration& r) { r.readStrategyOverride = strategy; });
  // A cleared strategy is reported as "automatic", and its persisted name is used otherwise.
  sendEvent(QStringLiteral("bundle_strategy_updated"),
            {{QStringLiteral("type"), QStringLiteral("read")},
             {QStringLiteral("strategy"), strategy ? persistedString(*strategy) : QStringLiteral("automatic")}},
            key);
}

void BundleIDConfigurationService::setWriteStrategy(const std::optional<WriteStrategy>& strategy, const QString& key) {
  updateConfiguration(key, [&](BundleIDConfiguration& r) { r.writeStrategyOverride = strategy; });
  sendEvent(QStringLiteral("bundle_strategy_updated"),
            {{QStringLiteral("type"), QStringLiteral("write")},
             {QStringLiteral("strategy"), strategy ? persistedString(*strategy) : QStringLiteral("automatic")}},
            key);
}

void BundleIDConfigurationService::resetOverrides(const QString& key) {
  // Usage counts, names and dates survive the reset.
  updateConfiguration(key, [](BundleIDConfiguration& r) {
    r.readStrategyOverride.reset();
    r.writeStrategyOverride.reset();
    r.traitStates.reset();
    r.professionId.reset();
  });
  logLine(kLogPrefix + "Reset all overrides for " + key + " (including trait states and profession)");
}

void BundleIDConfigurationService::removeConfiguration(const QString& key) {
  const QDateTime moment = scheduler_.wallNow();
  mutate([&](BundleIDConfigurationFile& config) {
    // Erasing a missing key is a no-op, but lastModified still moves and a save is queued.
    config.bundleIDs.erase(key);
    config.lastModified = moment;
    return true;
  });
}

bool BundleIDConfigurationService::importConfigurationJSON(const QString& text, QString* error) {
  // The reason is written only when the caller passed a pointer.
  const auto refuse = [error](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  // The strict decoder is used, so a malformed record rejects the whole text before anything
  // changes.
  auto decoded = BundleIDConfigurationFile::decode(text.toUtf8());
  if (!decoded.file) return refuse(QStringLiteral("It is not a configuration file: ") + decoded.error);
  // Changes to a file of a later format live only until quit; an import would be lost silently.
  if (writtenByNewerVersion_) {
    // This check comes after decoding, so undecodable text reports its decoding error first.
    logLine(kLogPrefix + "Not importing configuration: the file was written by a newer version and is never changed");
    return refuse(QStringLiteral("The configuration file on this computer was written by a newer version."));
  }
  const QDateTime moment = scheduler_.wallNow();
  BundleIDConfigurationFile before;
  {
    std::unique_lock lock(mutex_);
    // The pre-import copy lets a failed save restore memory to match the disk.
    before = configuration_;
    BundleIDConfigurationFile& config = configuration_;
    for (auto& [key, imported] : decoded.file->bundleIDs) {
      auto it = config.bundleIDs.find(key);
      if (it == config.bundleIDs.end()) {
        // A record whose bundleId differed from its key could never be found again for editing
        // or removal, so the key wins.
        BundleIDConfiguration record = imported;
        // For example, a record stored under "a.b" with bundleId "x.y" is added with bundleId
        // "a.b".
        record.bundleId = key;
        config.bundleIDs.emplace(key, std::move(record));
        continue;
      }
      // Known applications keep every local choice; only the name and a later use come in.
      BundleIDConfiguration& local = it->second;
      // Overrides, trait states, counts, profession and dateDiscovered all stay local. Only the
      // key, name and later lastUsed come in.
      local.bundleId = key;
      local.appName = imported.appName;
      local.lastUsed = std::max(local.lastUsed, imported.lastUsed);
    }
    // The merged result is always stamped with this build's version.
    config.version = BundleIDConfigurationFile::kCurrentVersion;
    config.lastModified = moment;
  }
  // An import the next launch would not find is no import: it succeeds once it is on disk.
  std::optional<QString> saveError = QStringLiteral("the configuration store has stopped");
  // saveError starts as a failure, so a queue that never runs the block still counts as unsaved.
  // sync runs the save after any saves already queued.
  saveQueue_.sync([&] { saveError = saveConfiguration(); });
  if (saveError) {
    {
      std::unique_lock lock(mutex_);
      // The whole configuration is restored from the copy taken before the merge.
      configuration_ = std::move(before);
    }
    logLine(kLogPrefix + "Not importing configuration: it could not be saved: " + *saveError);
    return refuse(
        QStringLiteral("The merged configuration could not be saved (%1); nothing was imported.").arg(*saveError));
  }
  return true;
}

void BundleIDConfigurationService::sendEvent(const QString& event, const QMap<QString, QString>& properties,
                                             const QString& key) const {
  // The hook is called after the mutex is released. A hook that calls appName would otherwise
  // deadlock on the non-recursive hooksMutex_.
  TrackEvent trackEvent;
  {
    std::lock_guard lock(hooksMutex_);
    trackEvent = trackEvent_;
  }
  // appName is looked up for every event sent, but only when a hook is set.
  if (trackEvent) trackEvent(event, properties, key, appName(key));
}

// ---------------------------------------------------------------------------------------------
// Built-in strategies

const std::vector<BundleIDConfigurationService::DefaultStrategy>& BundleIDConfigurationService::defaultStrategies() {
  using R = ReadStrategy;
  using W = WriteStrategy;
  // The table is a function-local static, built once on the first call. Rows with none leave that
  // override unset in migrated records.
  constexpr auto none = std::nullopt;
  // Linux identifiers are desktop-file IDs of the same applications (distribution packages and
  // Flathub); applications with no Linux build have none.
  static const std::vector<DefaultStrategy> table = {
      {"org.libreoffice.script",
       R::clipboardWithAXFallback,
       W::typeCharacters,
       {"libreoffice-writer", "libreoffice-calc", "libreoffice-impress", "libreoffice-draw", "libreoffice-startcenter",
        "org.libreoffice.LibreOffice"}},
      {"com.apple.Safari", R::clipboardWithAXFallback, none, {}},
      {"com.apple.iWork.Pages", none, none, {}},
      {"notion.id", R::clipboardWithAXFallback, W::plainPaste, {}},
      {"com.apple.MobileSMS", none, none, {}},
      {"com.microsoft.Outlook", none, none, {}},
      {"net.whatsapp.WhatsApp", none, none, {}},
      {"com.todesktop.230313mzl4w4u92", R::clipboardWithAXFallback, W::plainPaste, {"cursor"}},
      {"com.cursor.desktop", R::clipboardWithAXFallback, W::plainPaste, {}},
      {"com.microsoft.VSCode", R::clipboardWithAXFallback, W::plainPaste, {"code", "com.visualstudio.code"}},
      {"com.microsoft.Word", R::clipboardWithAXFallback, W::plainPaste, {}},
      {"com.microsoft.Excel", none, W::plainPaste, {}},
      {"com.hnc.Discord", R::clipboardWithAXFallback, none, {"discord", "com.discordapp.Discord"}},
      {"com.google.Chrome", R::clipboardWithAXFallback, none, {"google-chrome"}},
      {"com.tinyspeck.slackmacgap", R::clipboardWithAXFallback, none, {"slack", "com.slack.Slack"}},
      {"com.apple.Notes", none, W::plainPaste, {}},
      {"com.evernote.Evernote", R::clipboardWithAXFallback, none, {}},
      {"com.tdesktop.Telegram", none, none, {"org.telegram.desktop", "telegramdesktop"}},
      {"com.literatureandlatte.scrivener3", none, W::plainPaste, {}},
  };
  // Each call returns the same vector.
  return table;
}

void BundleIDConfigurationService::migrateHardcodedStrategies() {
  for (const DefaultStrategy& row : defaultStrategies()) {
    // Each row expands to its own identifier plus its Linux identifiers. Every one gets its own
    // record and its own mutate, and so its own save.
    QStringList ids{row.bundleId};
    ids += row.linuxBundleIds;
    for (const QString& id : ids) {
      // As in recordBundleUsage, the name is resolved outside the exclusive lock.
      const QString name = appName(id);
      const QDateTime now = scheduler_.wallNow();
      // Both dates are set 365 days before now, while lastModified stays at now.
      const QDateTime moment = now.addSecs(-kMigrationBackdateSeconds);
      bool created = false;
      mutate([&](BundleIDConfigurationFile& config) {
        // Returning false skips the save and leaves created false, so nothing is logged.
        if (config.bundleIDs.count(id) != 0) return false;  // known applications keep what they have
        BundleIDConfiguration record;
        record.bundleId = id;
        record.appName = name;
        record.dateDiscovered = moment;
        record.lastUsed = moment;
        record.readStrategyOverride = row.readStrategy;
        record.writeStrategyOverride = row.writeStrategy;
        config.bundleIDs.emplace(id, std::move(record));
        config.lastModified = now;
        created = true;
        return true;
      });
      if (!created) continue;
      QStringList detail;
      if (row.readStrategy) detail << "read=" + persistedString(*row.readStrategy);
      if (row.writeStrategy) detail << "write=" + persistedString(*row.writeStrategy);
      logLine(kLogPrefix + "Migrated hardcoded strategy: " + id + " -> " +
              (detail.isEmpty() ? QStringLiteral("none") : detail.join(QStringLiteral(", "))));
    }
  }
}

bool BundleIDConfigurationService::runStartupMigrationIfNeeded() {
  // A missing flag reads as false.
  const bool completed = preferences_.boolValue(kMigrationCompletedKey).value_or(false);
  // Migration runs when the flag is unset or the configuration is empty. A user who removed every
  // record gets the built-in set again at the next start.
  if (completed && !allConfigurations().empty()) return false;
  logLine("[ZQ-Mac] Performing bundleID migration");
  migrateHardcodedStrategies();
  preferences_.setBool(kMigrationCompletedKey, true);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Naming

QString BundleIDConfigurationService::appName(const QString& bundleId) const {
  AppNameLookup lookup;
  {
    std::lock_guard lock(hooksMutex_);
    lookup = appNameLookup_;
  }
  if (lookup) {
    // An empty name from the lookup counts as unknown and falls through to the identifier.
    if (auto name = lookup(bundleId); name && !name->isEmpty()) return *name;
  }
  // Fallback: take the last non-empty dot part, turn dashes into spaces and capitalise each word.
  // "libreoffice-writer" gives "Libreoffice Writer", and "org.telegram.desktop" gives "Desktop".
  const QStringList parts = bundleId.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  // A key made only of dots, or an empty key, comes back as is.
  if (parts.isEmpty()) return bundleId;
  QString last = parts.last();
  last.replace(QLatin1Char('-'), QLatin1Char(' '));
  return capitalizedWords(last);
}

std::optional<QString> BundleIDConfigurationService::displayName(const std::optional<QString>& key,
                                                                 const std::optional<QString>& name) {
  // When either value is absent, the name is returned unchanged, possibly as no value.
  if (!key || !name) return name;
  if (!key->contains(QLatin1Char('[')) || !key->contains(QLatin1Char(']'))) return name;
  // The host is everything after the first '[' with every ']' removed. For example,
  // "x[example.org]" with name "N" gives "N (example.org)".
  QString host = key->mid(key->indexOf(QLatin1Char('[')) + 1);
  host.remove(QLatin1Char(']'));
  // contains, not equality, so any host that includes kDocumentEditorHost gets the fixed label.
  if (host.contains(kDocumentEditorHost)) return *name + QStringLiteral(" (Google Docs)");
  return *name + QStringLiteral(" (") + host + QStringLiteral(")");
}

}  // namespace zq
