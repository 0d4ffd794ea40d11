/*
 * Holds the catalogue of writing traits, the user's selected trait ids in the preferences, and a
 * per-application memory of them. applyTraitStates restores an application's stored on/off states,
 * or else the defaults from BundleTraitDefaults. cacheTraitStatesForActiveBundle writes the
 * current selection back. resolvedBundleID finds the application, trying an explicit id, then the
 * id given to setActiveBundleID, then the ApplicationLookup hooks. promptTraits and its two
 * helpers turn the selection into what a rewrite request sends. Hooks are copied out under
 * hooksMutex_ before use, and activeMutex_ guards the active id.
 */
#include "app/preferences/DesiredWritingTraitStore.h"

#include <algorithm>

#include "app/backend/BackendAPI.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "app/preferences/BundleTraitDefaults.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"

namespace zq {
namespace {

// The two ids of defaultTraitIDs(); both are catalogue ids.
const QString kNatural = QStringLiteral("natural");
const QString kFriendly = QStringLiteral("friendly");

// A list written the way the log lines show lists: ["clear", "simple"].
QString listText(const QStringList& items) {
  // Each item is wrapped in double quotes with no escaping, so {clear, simple} gives ["clear",
  // "simple"].
  QStringList quoted;
  quoted.reserve(items.size());
  for (const QString& item : items) quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
  return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// std::set iterates in ascending order, so the list comes out sorted.
QStringList sortedList(const std::set<QString>& ids) { return QStringList(ids.begin(), ids.end()); }

// First letter of each white-space separated word upper case, the rest lower case.
QString capitalizedWords(const QString& text) {
  // Every white-space character is copied and starts a new word. Example: both "my app" and "MY
  // APP" become "My App".
  QString out;
  out.reserve(text.size());
  bool wordStart = true;
  for (const QChar c : text) {
    if (c.isSpace()) {
      out.append(c);
      wordStart = true;
    } else {
      out.append(wordStart ? c.toUpper() : c.toLower());
      wordStart = false;
    }
  }
  return out;
}

}  // namespace

// Preference keys, notification names, and the host name used when no application resolves.
const QString DesiredWritingTraitStore::kDesiredTraitIDsKey = QStringLiteral("zq.desiredWritingTraitIDs");
const QString DesiredWritingTraitStore::kReportedBundleIDsKey = QStringLiteral("zq.reportedBundleIds");
const QString DesiredWritingTraitStore::kTraitStateDidChange = QStringLiteral("TraitStateDidChange");
const QString DesiredWritingTraitStore::kProfessionStateDidChange = QStringLiteral("ProfessionStateDidChange");
const QString DesiredWritingTraitStore::kBundleIDDidChange = QStringLiteral("BundleIDDidChange");
const QString DesiredWritingTraitStore::kCurrentApplicationName = QStringLiteral("Current Application");

// --- Catalogue ---

const std::vector<DesiredWritingTrait>& DesiredWritingTraitStore::allTraits() {
  // This order is the one used wherever ids are listed: stored selections, visibleTraits,
  // selectedTraits, promptTraits, and the default order of orderedTraits.
  static const std::vector<DesiredWritingTrait> traits{
      {QStringLiteral("clear"), QStringLiteral("Clear"),
       QStringLiteral("- Clear: State ideas plainly, define terms, and resolve ambiguity immediately."), false},
      {QStringLiteral("natural"), QStringLiteral("Natural"),
       QStringLiteral("- Natural: Write as you speak, relaxed rhythm, everyday phrasing, natural contractions."),
       false},
      {QStringLiteral("concise"), QStringLiteral("Concise"),
       QStringLiteral(
           "- Concise: State each idea once, in direct language, cutting filler, hedges, and repeated details."),
       true},
      {QStringLiteral("detailed"), QStringLiteral("Detailed"),
       QStringLiteral("- Detailed: Expand each point with context, specifics, and illustrative examples."), true},
      {QStringLiteral("simple"), QStringLiteral("Simple"),
       QStringLiteral("- Simple: Use everyday vocabulary and short sentences; strip out jargon."), false},
      {QStringLiteral("accurate"), QStringLiteral("Accurate"),
       QStringLiteral("- Accurate: Use verified facts, exact figures, and domain-appropriate terminology."), true},
      {QStringLiteral("friendly"), QStringLiteral("Friendly"),
       QStringLiteral("- Friendly: Use warm, encouraging language and approachable phrasing."), false},
      {QStringLiteral("professional"), QStringLiteral("Professional"),
       QStringLiteral("- Professional: Maintain a polished, objective tone suitable for work settings."), true},
      {QStringLiteral("persuasive"), QStringLiteral("Persuasive"),
       QStringLiteral("- Persuasive: Highlight benefits, address objections, and close with a direct call to act."),
       true},
      {QStringLiteral("creative"), QStringLiteral("Creative"),
       QStringLiteral("- Creative: Introduce fresh metaphors, unexpected angles, and vivid imagery."), true},
      {QStringLiteral("actionable"), QStringLiteral("Actionable"),
       QStringLiteral("- Actionable: Turn guidance into concrete steps with specific actions and timing."), true},
      {QStringLiteral("engaging"), QStringLiteral("Engaging"),
       QStringLiteral("- Engaging: Open with a hook, vary sentence rhythm, and add sensory detail."), true},
  };
  return traits;
}

// Hidden ids stay known, since isKnownTraitID accepts them, so they can be selected and sent in
// prompts. They are left out of visibleTraits, orderedTraits and the stored per-application
// states.
const std::set<QString>& DesiredWritingTraitStore::hiddenTraitIDs() {
  static const std::set<QString> ids{QStringLiteral("creative"), QStringLiteral("actionable"),
                                     QStringLiteral("engaging")};
  return ids;
}

// Used when nothing usable is stored, and by promptTraits when the selection is empty.
const std::set<QString>& DesiredWritingTraitStore::defaultTraitIDs() {
  static const std::set<QString> ids{kNatural, kFriendly};
  return ids;
}

// A linear scan of the twelve entries; ids are compared exactly, with no case folding.
bool DesiredWritingTraitStore::isKnownTraitID(const QString& id) {
  const auto& traits = allTraits();
  return std::any_of(traits.begin(), traits.end(), [&](const DesiredWritingTrait& t) { return t.id == id; });
}

std::vector<DesiredWritingTrait> DesiredWritingTraitStore::visibleTraits() {
  std::vector<DesiredWritingTrait> visible;
  for (const DesiredWritingTrait& trait : allTraits()) {
    if (!hiddenTraitIDs().contains(trait.id)) visible.push_back(trait);
  }
  return visible;
}

// Drops ids the catalogue lacks and lists the rest in catalogue order. Example: {simple, bogus,
// clear} gives clear, simple.
QStringList DesiredWritingTraitStore::knownIDsInCatalogOrder(const std::set<QString>& ids) {
  QStringList ordered;
  for (const DesiredWritingTrait& trait : allTraits()) {
    if (ids.contains(trait.id)) ordered.append(trait.id);
  }
  return ordered;
}

// --- Construction ---

DesiredWritingTraitStore::DesiredWritingTraitStore(platform::Preferences& preferences,
                                                   platform::NotificationCenter& notifications,
                                                   BundleIDConfigurationService& configuration,
                                                   BundleTraitDefaults& defaults, ApplicationLookup lookup,
                                                   TrackEvent trackEvent)
    : preferences_(preferences),
      notifications_(notifications),
      configuration_(configuration),
      defaults_(defaults),
      lookup_(std::move(lookup)),
      trackEvent_(std::move(trackEvent)) {}

// Built once with an empty ApplicationLookup. Until setApplicationLookup is called,
// resolvedBundleID can use only a preferred or active id, and bundleDisplayName falls back to the
// id's last component.
DesiredWritingTraitStore& DesiredWritingTraitStore::shared() {
  static DesiredWritingTraitStore* store = [] {
    platform::Platform& platform = platform::Platform::current();
    return new DesiredWritingTraitStore(
        *platform.preferences, *platform.notifications, BundleIDConfigurationService::shared(),
        BundleTraitDefaults::shared(), ApplicationLookup{},
        [](const QString& event, const QMap<QString, QString>& properties, const std::optional<QString>& hostBundleId,
           const std::optional<QString>& hostName) {
          BackendAPI::shared().trackEvent(event, properties, hostBundleId, hostName);
        });
  }();
  return *store;
}

void DesiredWritingTraitStore::setApplicationLookup(ApplicationLookup lookup) {
  std::lock_guard lock(hooksMutex_);
  lookup_ = std::move(lookup);
}

void DesiredWritingTraitStore::setTrackEvent(TrackEvent trackEvent) {
  std::lock_guard lock(hooksMutex_);
  trackEvent_ = std::move(trackEvent);
}

// Returns a copy, so the lookup functions run without hooksMutex_ held.
ApplicationLookup DesiredWritingTraitStore::lookup() const {
  std::lock_guard lock(hooksMutex_);
  return lookup_;
}

void DesiredWritingTraitStore::sendEvent(const QString& event, const QMap<QString, QString>& properties,
                                         const std::optional<QString>& hostBundleId,
                                         const std::optional<QString>& hostName) const {
  TrackEvent track;
  {
    std::lock_guard lock(hooksMutex_);
    track = trackEvent_;
  }
  // The event is dropped when no hook is set.
  if (track) track(event, properties, hostBundleId, hostName);
}

// --- Selection ---

std::set<QString> DesiredWritingTraitStore::desiredWritingTraitIDs() {
  // There are three cases. With no stored list, the defaults are written and returned. A stored
  // empty list means the user chose nothing, and it comes back empty. A stored list with no known
  // id, such as only "bogus", is overwritten with the defaults. Unknown ids stored beside known
  // ones are left out of the result but stay in storage.
  if (const std::optional<QStringList> stored = preferences_.stringListValue(kDesiredTraitIDsKey)) {
    if (stored->isEmpty()) return {};
    std::set<QString> known;
    for (const QString& id : *stored) {
      if (isKnownTraitID(id)) known.insert(id);
    }
    if (!known.empty()) return known;
  }
  preferences_.setStringList(kDesiredTraitIDsKey, knownIDsInCatalogOrder(defaultTraitIDs()));
  return defaultTraitIDs();
}

void DesiredWritingTraitStore::saveDesiredWritingTraitIDs(const std::set<QString>& ids, bool track) {
  // Unknown ids are dropped before storing. The change notification is posted even for an
  // unchanged set, but only tracked saves reach sendEvent.
  const QStringList kept = knownIDsInCatalogOrder(ids);
  preferences_.setStringList(kDesiredTraitIDsKey, kept);
  notifications_.postOnMain(kTraitStateDidChange);
  if (!track) return;

  // Sorted alphabetically for the event, so the catalogue-ordered natural, friendly is sent as
  // "friendly,natural".
  QStringList sorted = kept;
  std::sort(sorted.begin(), sorted.end());
  const std::optional<QString> resolved = resolvedBundleID();
  const QString hostName = resolved ? bundleDisplayName(*resolved) : kCurrentApplicationName;
  sendEvent(QStringLiteral("writing_traits_updated"), {{QStringLiteral("traits"), sorted.join(QLatin1Char(','))}},
            resolvedBundleID(), hostName);
}

std::set<QString> DesiredWritingTraitStore::toggleDesiredWritingTrait(const QString& id) {
  std::set<QString> ids = desiredWritingTraitIDs();
  // erase returns 0 when the id was absent, and in that case the id is added.
  if (!ids.erase(id)) ids.insert(id);
  saveDesiredWritingTraitIDs(ids, true);
  return ids;
}

// Starts from the visible traits in catalogue order, then stable-sorts them by the resolved
// application's usage counts, highest first; ties and unused traits keep catalogue order. Example:
// counts {simple: 3, clear: 1} give simple, clear, natural, concise, detailed, accurate, friendly,
// professional, persuasive.
std::vector<DesiredWritingTrait> DesiredWritingTraitStore::orderedTraits(
    const std::optional<QString>& preferredBundleID) {
  std::vector<DesiredWritingTrait> traits = visibleTraits();
  std::map<QString, qint64> counts;
  if (const std::optional<QString> bundleID = resolvedBundleID(preferredBundleID)) {
    counts = configuration_.traitUsageCounts(*bundleID).value_or(std::map<QString, qint64>{});
  }
  // With no application or no counts, catalogue order is returned untouched.
  if (counts.empty()) return traits;
  const auto countOf = [&](const DesiredWritingTrait& t) {
    const auto it = counts.find(t.id);
    return it == counts.end() ? qint64(0) : it->second;
  };
  std::stable_sort(traits.begin(), traits.end(),
                   [&](const DesiredWritingTrait& a, const DesiredWritingTrait& b) { return countOf(a) > countOf(b); });
  return traits;
}

// Catalogue order, not the set's alphabetical order.
std::vector<DesiredWritingTrait> DesiredWritingTraitStore::selectedTraits() {
  const std::set<QString> ids = desiredWritingTraitIDs();
  std::vector<DesiredWritingTrait> selected;
  for (const DesiredWritingTrait& trait : allTraits()) {
    if (ids.contains(trait.id)) selected.push_back(trait);
  }
  return selected;
}

// --- Active application ---

void DesiredWritingTraitStore::setActiveBundleID(const QString& bundleID) {
  {
    // Only the assignment is under the lock; the notification carries the id under "bundleId".
    std::unique_lock lock(activeMutex_);
    activeBundleID_ = bundleID;
  }
  logLine(QStringLiteral("[ZQ-Mac][Traits] Active bundleID set to ") + bundleID);
  notifications_.postOnMain(kBundleIDDidChange, {}, {{QStringLiteral("bundleId"), bundleID}});
}

std::optional<QString> DesiredWritingTraitStore::activeBundleID() const {
  std::shared_lock lock(activeMutex_);
  return activeBundleID_;
}

// Tries, in order: a non-empty preferred id, a non-empty active id, the lookup's non-empty current
// host key, and then whatever frontmostBundleID returns. Each step that answers is logged.
std::optional<QString> DesiredWritingTraitStore::resolvedBundleID(
    const std::optional<QString>& preferredBundleID) const {
  if (preferredBundleID && !preferredBundleID->isEmpty()) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] resolvedBundleID using preferred bundleId: ") + *preferredBundleID);
    return preferredBundleID;
  }
  if (const std::optional<QString> active = activeBundleID(); active && !active->isEmpty()) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] resolvedBundleID using active bundleId: ") + *active);
    return active;
  }
  const ApplicationLookup apps = lookup();
  if (apps.currentHostKey) {
    if (const std::optional<QString> key = apps.currentHostKey(); key && !key->isEmpty()) {
      logLine(QStringLiteral("[ZQ-Mac][Traits] resolvedBundleID using effective bundleId: ") + *key);
      return key;
    }
  }
  if (apps.frontmostBundleID) {
    if (const std::optional<QString> frontmost = apps.frontmostBundleID()) {
      logLine(QStringLiteral("[ZQ-Mac][Traits] resolvedBundleID falling back to frontmost bundleId: ") + *frontmost);
      return frontmost;
    }
  }
  logLine(QStringLiteral("[ZQ-Mac][Traits] resolvedBundleID unable to determine bundleId (nil)"));
  return std::nullopt;
}

// Tries a running application with the same id and a localised name, then the desktop entry's
// localised name, then its plain name, and finally derives a name from the id. Example:
// "com.example.my-app" gives "My App". An empty id, or one made only of dots, is returned as is.
QString DesiredWritingTraitStore::bundleDisplayName(const QString& bundleID) const {
  const auto resolved = [&](const char* route, const QString& name) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] bundleDisplayName ") + QLatin1String(route) + name +
            QStringLiteral(" for ") + bundleID);
    return name;
  };
  const ApplicationLookup apps = lookup();
  if (apps.runningApplications) {
    for (const ApplicationLookup::RunningApplication& app : apps.runningApplications()) {
      if (app.bundleIdentifier == bundleID && app.localizedName) {
        return resolved("resolved via running apps: ", *app.localizedName);
      }
    }
  }
  if (apps.desktopEntryNames) {
    if (const std::optional<ApplicationLookup::DesktopEntryNames> entry = apps.desktopEntryNames(bundleID)) {
      if (entry->localizedName) return resolved("resolved via bundle display name: ", *entry->localizedName);
      if (entry->name) return resolved("resolved via bundle name: ", *entry->name);
    }
  }
  const QStringList pieces = bundleID.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  if (pieces.isEmpty()) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] bundleDisplayName unable to resolve readable name for ") + bundleID +
            QStringLiteral(", returning raw bundleId"));
    return bundleID;
  }
  QString last = pieces.last();
  last.replace(QLatin1Char('-'), QLatin1Char(' '));
  return resolved("fallback via component: ", capitalizedWords(last));
}

// --- Per-application memory ---

std::optional<std::map<QString, bool>> DesiredWritingTraitStore::cachedTraitStates(const QString& bundleID) const {
  // A stored map is logged as its enabled and disabled ids and returned unchanged; when nothing is
  // stored, std::nullopt comes back.
  std::optional<std::map<QString, bool>> states = configuration_.traitStates(bundleID);
  if (!states) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] No cached trait states for ") + bundleID);
    return std::nullopt;
  }
  QStringList enabled;
  QStringList disabled;
  for (const auto& [id, on] : *states) (on ? enabled : disabled).append(id);  // the map keeps ids sorted
  logLine(QStringLiteral("[ZQ-Mac][Traits] Restored trait states for ") + bundleID + QStringLiteral(": enabled=") +
          listText(enabled) + QStringLiteral(", disabled=") + listText(disabled));
  return states;
}

// Stored states win. Only an application with no stored states gets the defaults, and only that
// path reports discovery. Neither path is tracked as a user change.
void DesiredWritingTraitStore::applyTraitStates(const QString& bundleID) {
  if (const std::optional<std::map<QString, bool>> states = cachedTraitStates(bundleID)) {
    std::set<QString> enabled;
    for (const auto& [id, on] : *states) {
      if (on) enabled.insert(id);
    }
    // Only ids stored as on are selected, and saveDesiredWritingTraitIDs still drops any the
    // catalogue no longer knows.
    saveDesiredWritingTraitIDs(enabled, false);
    logLine(QStringLiteral("[ZQ-Mac][Traits] Applied cached trait states for bundleID ") + bundleID +
            QStringLiteral(": enabled=") + listText(sortedList(enabled)));
    return;
  }

  const DefaultWritingTraits defaults = defaults_.defaultWritingTraits(bundleID);
  if (defaults.source == DefaultWritingTraits::Source::fromFile) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] Defaults from file for bundle_id ") + bundleID +
            QStringLiteral(", regex=") + defaults.pattern.value_or(QString()) + QStringLiteral(", traits=") +
            listText(sortedList(defaults.traitIDs)));
  } else {
    logLine(QStringLiteral("[ZQ-Mac][Traits] Hardcoded defaults for bundle_id ") + bundleID +
            QStringLiteral(", traits=") + listText(sortedList(defaults.traitIDs)));
  }
  saveDesiredWritingTraitIDs(defaults.traitIDs, false);
  reportBundleDiscovery(bundleID);
}

// Stores one entry per visible trait, true when it is selected. Hidden traits are therefore not
// remembered, and applyTraitStates will not turn them back on.
void DesiredWritingTraitStore::cacheTraitStatesForActiveBundle() {
  const std::optional<QString> bundleID = resolvedBundleID();
  if (!bundleID) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] Unable to cache traits - no active bundleID"));
    return;
  }
  const std::set<QString> desired = desiredWritingTraitIDs();
  std::map<QString, bool> states;
  for (const DesiredWritingTrait& trait : visibleTraits()) states[trait.id] = desired.contains(trait.id);
  configuration_.storeTraitStates(states, *bundleID);
}

void DesiredWritingTraitStore::recordTraitUsage(const QStringList& traitIDs,
                                                const std::optional<QString>& preferredBundleID) {
  // Duplicates and unknown ids are removed first. A list with no known id records nothing and
  // never resolves the application.
  const QStringList known = knownIDsInCatalogOrder(std::set<QString>(traitIDs.begin(), traitIDs.end()));
  if (known.isEmpty()) return;
  const std::optional<QString> bundleID = resolvedBundleID(preferredBundleID);
  if (!bundleID) {
    logLine(QStringLiteral("[ZQ-Mac][Traits] Unable to record trait usage - no active bundleID"));
    return;
  }
  configuration_.incrementTraitUsageCounts(known, *bundleID);
}

void DesiredWritingTraitStore::reportBundleDiscovery(const QString& bundleID) {
  // Each application id is reported once per stored list: the reported ids live in the preferences
  // and are checked before sending.
  QStringList reported = preferences_.stringListValue(kReportedBundleIDsKey).value_or(QStringList{});
  if (reported.contains(bundleID)) return;
  reported.append(bundleID);
  preferences_.setStringList(kReportedBundleIDsKey, reported);
  sendEvent(QStringLiteral("bundle_discovery_completed"), {}, bundleID, bundleDisplayName(bundleID));
}

// --- Rewrite request ---

std::vector<DesiredWritingTrait> DesiredWritingTraitStore::promptTraits() {
  // Falls back to the defaults in catalogue order (natural, friendly) when nothing is selected, so
  // the result is never empty.
  std::vector<DesiredWritingTrait> traits = selectedTraits();
  if (!traits.empty()) return traits;
  for (const DesiredWritingTrait& trait : allTraits()) {
    if (defaultTraitIDs().contains(trait.id)) traits.push_back(trait);
  }
  return traits;
}

QStringList DesiredWritingTraitStore::promptTraitIDs() {
  QStringList ids;
  for (const DesiredWritingTrait& trait : promptTraits()) ids.append(trait.id);
  return ids;
}

// Lines are joined with a space and then a newline, so two traits give "first \nsecond" with no
// trailing separator.
QString DesiredWritingTraitStore::promptTraitLines() {
  QStringList lines;
  for (const DesiredWritingTrait& trait : promptTraits()) lines.append(trait.promptLine);
  return lines.join(QStringLiteral(" \n"));
}

}  // namespace zq
