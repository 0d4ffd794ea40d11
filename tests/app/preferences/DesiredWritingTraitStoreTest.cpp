/*
 * Tests the trait store that the shared fixture builds: reading and normalising the desired trait
 * set from preferences, saving and toggling it, ordering traits by usage counts kept in the
 * configuration service, resolving bundle ids and display names through a chain of routes, and
 * applying or caching per-application trait states. Each test drives the store through its public
 * methods and then checks preferences, the configuration service, captured log lines and tracked
 * events. Notifications reach observers only after platform.scheduler.runPending. Several tests
 * replace traits with a store built from other lookups, which changes which routes can answer.
 */
#include <gtest/gtest.h>

#include "app/preferences/DesiredWritingTraitStore.h"
#include "tests/app/preferences/WritingPrefsFixture.h"

namespace zq {
namespace {

using writingprefs::OutputCapture;
using writingprefs::SentEvent;
using writingprefs::WritingPrefsTest;
using IDs = std::set<QString>;

// Ids in order, so that ordering can be compared as a list.
QStringList idsOf(const std::vector<DesiredWritingTrait>& traits) {
  QStringList ids;
  for (const auto& t : traits) ids.append(t.id);
  return ids;
}

using DesiredWritingTraitStoreTest = WritingPrefsTest;

TEST_F(DesiredWritingTraitStoreTest, ReadingTheDesiredSet) {
  const QString key = DesiredWritingTraitStore::kDesiredTraitIDsKey;
  struct Case {
    const char* name;
    std::optional<QStringList> stored;
    IDs expected;
    QStringList storedAfter;
  };
  // Cases: with nothing stored, the defaults are read and written back; an empty list stays empty
  // because the user cleared it; a list with no known id (Concise differs in case from any
  // catalogue id) falls back to the defaults and overwrites storage; a list with one known id
  // reads as that id and leaves the unknown one in storage.
  const Case cases[] = {
      {"nothing stored", std::nullopt, {"natural", "friendly"}, {"natural", "friendly"}},
      {"cleared by the user", QStringList{}, {}, {}},
      {"only foreign ids", QStringList{"Concise", "bogus"}, {"natural", "friendly"}, {"natural", "friendly"}},
      {"foreign id kept in storage", QStringList{"bogus", "clear"}, {"clear"}, {"bogus", "clear"}},
  };
  for (const Case& c : cases) {
    // Preferences carry over between iterations, so each case starts from a removed key.
    platform.preferences.remove(key);
    if (c.stored) platform.preferences.setStringList(key, *c.stored);
    EXPECT_EQ(traits->desiredWritingTraitIDs(), c.expected) << c.name;
    // Reading can write: the list stored after the read shows when the defaults replaced it.
    EXPECT_EQ(platform.preferences.stringListValue(key), c.storedAfter) << c.name;
  }

  platform.preferences.setString(key, "clear");  // another kind of value counts as absent
  EXPECT_EQ(traits->desiredWritingTraitIDs(), (IDs{"natural", "friendly"}));

  // With the set cleared, the request still describes the default traits.
  platform.preferences.setStringList(key, {});
  // The empty stored set selects nothing.
  EXPECT_TRUE(traits->selectedTraits().empty());
  // The prompt still falls back to the defaults, and promptTraitLines gives one dash line per
  // trait, with its label and description, joined by newlines.
  EXPECT_EQ(traits->promptTraitIDs(), (QStringList{"natural", "friendly"}));
  EXPECT_EQ(traits->promptTraitLines(),
            "- Natural: Write as you speak, relaxed rhythm, everyday phrasing, natural contractions. \n"
            "- Friendly: Use warm, encouraging language and approachable phrasing.");
}

TEST_F(DesiredWritingTraitStoreTest, SavingKeepsKnownIdsInCatalogueOrderAndReportsThem) {
  auto changes = observe(DesiredWritingTraitStore::kTraitStateDidChange);
  // The active bundle id and the running application supply the tracked event's bundle id and
  // display name.
  traits->setActiveBundleID("org.gnome.TextEditor");
  running = {{QString("org.gnome.TextEditor"), QString("Text Editor")}};

  // The input friendly, clear, Bogus, creative is stored as clear, friendly, creative: Bogus is
  // dropped and the rest follow catalogue order. Passing true makes the save track an event.
  traits->saveDesiredWritingTraitIDs({"friendly", "clear", "Bogus", "creative"}, true);
  EXPECT_EQ(platform.preferences.stringListValue(DesiredWritingTraitStore::kDesiredTraitIDsKey),
            (QStringList{"clear", "friendly", "creative"}));
  EXPECT_TRUE(changes->empty()) << "posted on a later turn of the main queue, never inline";
  platform.scheduler.runPending();
  EXPECT_EQ(changes->size(), 1u);
  // The event's traits value is sorted alphabetically and comma-joined, so it differs from the
  // stored order.
  EXPECT_EQ(events, (std::vector<SentEvent>{{"writing_traits_updated",
                                             {{"traits", "clear,creative,friendly"}},
                                             QString("org.gnome.TextEditor"),
                                             QString("Text Editor")}}));
  // Hidden traits stay selectable from storage and go into the request.
  EXPECT_EQ(traits->promptTraitIDs(), (QStringList{"clear", "friendly", "creative"}));

  events.clear();
  const IDs before = traits->desiredWritingTraitIDs();
  // Toggling a present id removes it and a second toggle adds it back, each returning the whole
  // new set; each toggle tracks one event.
  EXPECT_EQ(traits->toggleDesiredWritingTrait("clear"), (IDs{"friendly", "creative"}));
  EXPECT_EQ(traits->toggleDesiredWritingTrait("clear"), before);
  EXPECT_EQ(events.size(), 2u);

  // With nothing resolvable the event still goes out, under the generic host name.
  events.clear();
  // An empty ApplicationLookup and no active bundle id leave the store nothing to resolve an
  // application from.
  traits = std::make_unique<DesiredWritingTraitStore>(platform.preferences, platform.notifications, *config, defaults,
                                                      ApplicationLookup{}, trackEvent());
  traits->saveDesiredWritingTraitIDs({}, true);
  // An empty save still reports, with an empty traits string, no bundle id and the generic host
  // name.
  EXPECT_EQ(events, (std::vector<SentEvent>{
                        {"writing_traits_updated", {{"traits", ""}}, std::nullopt, QString("Current Application")}}));
}

TEST_F(DesiredWritingTraitStoreTest, OrderedTraitsPutTheMostUsedFirst) {
  config->recordBundleUsage("org.example.app");
  // After the three calls, persuasive, simple and creative have 3 each and clear has 1.
  config->incrementTraitUsageCounts({"persuasive", "simple", "clear", "creative"}, "org.example.app");
  config->incrementTraitUsageCounts({"persuasive", "simple", "creative"}, "org.example.app");
  config->incrementTraitUsageCounts({"persuasive", "simple", "creative"}, "org.example.app");

  // simple and persuasive tie at 3, with simple first, and clear with 1 follows; the unused
  // visible traits come after. creative was counted but is not visible, so it is left out.
  EXPECT_EQ(idsOf(traits->orderedTraits("org.example.app")),
            (QStringList{"simple", "persuasive", "clear", "natural", "concise", "detailed", "accurate", "friendly",
                         "professional"}));
  // A bundle with no recorded counts gets the visible traits in catalogue order.
  EXPECT_EQ(idsOf(traits->orderedTraits("org.example.other")), idsOf(DesiredWritingTraitStore::visibleTraits()));
  EXPECT_EQ(idsOf(traits->orderedTraits()), idsOf(DesiredWritingTraitStore::visibleTraits()))
      << "nothing resolves: catalogue order";
}

TEST_F(DesiredWritingTraitStoreTest, ResolvedBundleIDTakesTheFirstRouteThatAnswers) {
  struct Case {
    const char* name;
    std::optional<QString> preferred, active, hostKey, frontmost;
    std::optional<QString> expected;
    QString line;
  };
  const QString prefix = "[ZQ-Mac][Traits] resolvedBundleID ";
  // Routes are tried in this order: the preferred argument, the active bundle id, the fixture's
  // hostKey, then the frontmost application. An empty string is passed over on the first three
  // routes, but the frontmost route answers even with an empty identifier. Each case expects
  // exactly one log line naming the route taken.
  const Case cases[] = {
      {"preferred", QString("pref.app"), QString("active.app"), QString("host.app"), QString("front.app"),
       QString("pref.app"), prefix + "using preferred bundleId: pref.app"},
      {"empty preferred skipped", QString(""), QString("active.app"), std::nullopt, std::nullopt, QString("active.app"),
       prefix + "using active bundleId: active.app"},
      {"host key", std::nullopt, QString(""), QString("firefox[docs.google.com]"), QString("front.app"),
       QString("firefox[docs.google.com]"), prefix + "using effective bundleId: firefox[docs.google.com]"},
      {"frontmost", std::nullopt, std::nullopt, QString(""), QString("front.app"), QString("front.app"),
       prefix + "falling back to frontmost bundleId: front.app"},
      {"frontmost without identifier", std::nullopt, std::nullopt, std::nullopt, QString(""), QString(""),
       prefix + "falling back to frontmost bundleId: "},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       prefix + "unable to determine bundleId (nil)"},
  };
  for (const Case& c : cases) {
    // A fresh store for each case, so an active bundle id set in an earlier case cannot carry
    // over.
    traits = std::make_unique<DesiredWritingTraitStore>(platform.preferences, platform.notifications, *config, defaults,
                                                        lookup(), trackEvent());
    if (c.active) traits->setActiveBundleID(*c.active);
    // The fixture fields that the store's lookup() reads for the host key and the frontmost
    // application.
    hostKey = c.hostKey;
    frontmost = c.frontmost;
    OutputCapture output;
    EXPECT_EQ(traits->resolvedBundleID(c.preferred), c.expected) << c.name;
    EXPECT_EQ(output.lines(), QStringList{c.line}) << c.name;
  }
}

TEST_F(DesiredWritingTraitStoreTest, DisplayNameRoutes) {
  // Running applications are searched first; the entry without a name and the one without an id
  // are passed over.
  running = {{QString("org.example.Named"), std::nullopt},  // no name: skipped
             {std::nullopt, QString("Anonymous")},
             {QString("org.example.Named"), QString("Named App")},
             {QString("org.example.named"), QString("Other Case")}};
  // Desktop entries are consulted after running applications. For org.example.Named the running
  // application answers first, so this entry is never read.
  desktopEntries["org.example.Named"] = {QString("Never reached"), std::nullopt};
  // When both parts of a desktop entry are set, the first wins and is logged as the bundle display
  // name; the Plain entry, with only the second part set, is logged as the bundle name even though
  // that part is empty.
  desktopEntries["org.example.Localized"] = {QString("Éditeur"), QString("Editor")};
  desktopEntries["org.example.Plain"] = {std::nullopt, QString("")};  // an empty name still counts

  const QString prefix = "[ZQ-Mac][Traits] bundleDisplayName ";
  // Without a running application or a desktop entry, the name comes from the last dot-separated
  // component, split at hyphens, with each word capitalised and the rest lower-cased: my-notes
  // gives My Notes, and an upper-case ESR becomes Esr. Ids with no usable component, such as three
  // dots or an empty string, are returned raw.
  const std::tuple<QString, QString, QString> cases[] = {
      {"org.example.Named", "Named App", prefix + "resolved via running apps: Named App for org.example.Named"},
      {"org.example.Localized", "Éditeur",
       prefix + "resolved via bundle display name: Éditeur for org.example.Localized"},
      {"org.example.Plain", "", prefix + "resolved via bundle name:  for org.example.Plain"},
      {"com.example.my-notes", "My Notes", prefix + "fallback via component: My Notes for com.example.my-notes"},
      {"firefox-ESR", "Firefox Esr", prefix + "fallback via component: Firefox Esr for firefox-ESR"},
      {"...", "...", prefix + "unable to resolve readable name for ..., returning raw bundleId"},
      {"", "", prefix + "unable to resolve readable name for , returning raw bundleId"},
  };
  for (const auto& [id, name, line] : cases) {
    OutputCapture output;
    EXPECT_EQ(traits->bundleDisplayName(id), name) << id.toStdString();
    EXPECT_EQ(output.lines(), QStringList{line}) << id.toStdString();
  }
}

TEST_F(DesiredWritingTraitStoreTest, ActivationAppliesStoredStatesOrDefaultsAndAnnouncesNewApplications) {
  auto bundleChanges = observe(DesiredWritingTraitStore::kBundleIDDidChange);
  // The same id set twice posts two notifications, which are counted only after runPending.
  traits->setActiveBundleID("org.example.chat");
  traits->setActiveBundleID("org.example.chat");
  EXPECT_TRUE(bundleChanges->empty());
  platform.scheduler.runPending();
  ASSERT_EQ(bundleChanges->size(), 2u) << "posted on every call, also when unchanged";
  // The notification carries the id under bundleId.
  EXPECT_EQ(bundleChanges->at(1).value("bundleId"), "org.example.chat");

  // No stored states: the catalogue's defaults, logged, and one discovery event.
  {
    OutputCapture output;
    // No stored states exist for chat, so the defaults entry whose regex is chat supplies concise
    // and friendly.
    traits->applyTraitStates("org.example.chat");
    EXPECT_TRUE(
        output.lines().contains("[ZQ-Mac][Traits] Defaults from file for bundle_id org.example.chat, regex=chat, "
                                "traits=[\"concise\", \"friendly\"]"));
  }
  EXPECT_EQ(traits->desiredWritingTraitIDs(), (IDs{"friendly", "concise"}));
  // A second apply for the same bundle tracks no second discovery event, because the bundle is now
  // listed under kReportedBundleIDsKey.
  traits->applyTraitStates("org.example.chat");
  EXPECT_EQ(events,
            (std::vector<SentEvent>{{"bundle_discovery_completed", {}, QString("org.example.chat"), QString("Chat")}}));
  EXPECT_EQ(platform.preferences.stringListValue(DesiredWritingTraitStore::kReportedBundleIDsKey),
            QStringList{"org.example.chat"});

  {
    OutputCapture output;
    // A bundle that matches no file rule gets the hard-coded friendly and natural, and a discovery
    // event of its own.
    traits->applyTraitStates("org.example.unlisted");
    EXPECT_TRUE(output.lines().contains(
        "[ZQ-Mac][Traits] Hardcoded defaults for bundle_id org.example.unlisted, traits=[\"friendly\", \"natural\"]"));
  }
  EXPECT_EQ(traits->desiredWritingTraitIDs(), (IDs{"natural", "friendly"}));

  // Stored states win, even when every trait is off.
  config->recordBundleUsage("org.example.chat");
  std::map<QString, bool> allOff;
  for (const auto& t : DesiredWritingTraitStore::visibleTraits()) allOff[t.id] = false;
  config->storeTraitStates(allOff, "org.example.chat");
  {
    OutputCapture output;
    traits->applyTraitStates("org.example.chat");
    EXPECT_TRUE(output.lines().contains(
        "[ZQ-Mac][Traits] Applied cached trait states for bundleID org.example.chat: enabled=[]"));
  }
  // An all-false map still counts as stored states, so the set becomes empty rather than falling
  // back to the defaults.
  EXPECT_EQ(traits->desiredWritingTraitIDs(), IDs{});
  EXPECT_EQ(events.size(), 2u);  // the unlisted application's discovery, nothing more
}

TEST_F(DesiredWritingTraitStoreTest, RememberingTraitsAndUsageForTheResolvedApplication) {
  // Nothing resolves: both writes are refused with their log lines.
  {
    OutputCapture output;
    traits->cacheTraitStatesForActiveBundle();
    // nullopt leaves resolution to the other routes, and all of them fail here.
    traits->recordTraitUsage({"clear"}, std::nullopt);
    const QStringList lines = output.lines();
    EXPECT_TRUE(lines.contains("[ZQ-Mac][Traits] Unable to cache traits - no active bundleID"));
    EXPECT_TRUE(lines.contains("[ZQ-Mac][Traits] Unable to record trait usage - no active bundleID"));
  }

  config->recordBundleUsage("org.example.app");
  config->recordBundleUsage("firefox[docs.google.com]");
  traits->setActiveBundleID("org.example.app");
  // Saved without reporting. engaging is not among the visible traits, so only clear is true in
  // the cached map.
  traits->saveDesiredWritingTraitIDs({"clear", "engaging"}, false);
  traits->cacheTraitStatesForActiveBundle();
  std::map<QString, bool> expected;
  for (const auto& t : DesiredWritingTraitStore::visibleTraits()) expected[t.id] = t.id == "clear";
  EXPECT_EQ(config->traitStates("org.example.app"), expected) << "nine visible traits, hidden ones never stored";
  {
    OutputCapture output;
    // Reading back logs the enabled and disabled ids, each list sorted alphabetically.
    EXPECT_EQ(traits->cachedTraitStates("org.example.app"), expected);
    EXPECT_EQ(output.lines(),
              QStringList{"[ZQ-Mac][Traits] Restored trait states for org.example.app: enabled=[\"clear\"], "
                          "disabled=[\"accurate\", \"concise\", \"detailed\", \"friendly\", \"natural\", "
                          "\"persuasive\", \"professional\", \"simple\"]"});
  }

  {
    OutputCapture output;
    // Ids match case-sensitively: Clear and bogus are both unknown, so nothing is counted and no
    // count map is created.
    traits->recordTraitUsage({"Clear", "bogus"}, QString("org.example.app"));
    EXPECT_TRUE(output.lines().isEmpty()) << "foreign ids only: nothing logged";
  }
  EXPECT_EQ(config->traitUsageCounts("org.example.app"), std::nullopt);
  // A repeated id counts once per call, and the hidden creative is counted even though hidden
  // traits are never stored as states; the bundle key with a bracketed host takes counts like any
  // other.
  traits->recordTraitUsage({"clear", "clear", "creative"}, QString("firefox[docs.google.com]"));
  EXPECT_EQ(config->traitUsageCounts("firefox[docs.google.com]"),
            (std::map<QString, qint64>{{"clear", 1}, {"creative", 1}}));
}

}  // namespace
}  // namespace zq
