/*
 * Tests the AppDelegate status-menu handlers and ActionMenuActions closures on the ShellFixture
 * fakes. MenuActionsHarness starts a delegate past onboarding and the launch follow-up, then wraps
 * the usage-event sink so every event also records what the action had done so far, the clipboard
 * and the opened addresses; tests use this to prove each handler sends its event before acting.
 * Other tests cover quitting through the flush, bad page addresses, trait toggles that rebuild the
 * menu, unmatched sender data, the pause and telemetry toggles, sharing, copying the invitation,
 * and closures with the delegate present or destroyed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/settings/BundleIDManagementWindow.h"
#include "app/settings/HotkeySettingsView.h"
#include "app/shell/StatusMenu.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/support/QtPrinters.h"

namespace zq::shelltest {
namespace {

using Props = QMap<QString, QString>;

// A delegate started on fakes, with every usage event also stamped with what had happened by the
// moment it was sent, so a test can tell whether the event came before the action.
struct MenuActionsHarness {
  ShellFixture f;
  // Set by each test; while it is empty, the wrapped sink records 0.
  std::function<int()> observe;      // what the action under test has done so far
  std::vector<int> observedAtEvent;  // observe() at each event, in event order
  // The pasteboard string at each event, so a test can check that text was in place before the
  // event was sent.
  std::vector<std::optional<QString>> clipboardAtEvent;
  // The number of opened addresses at each event, to check that nothing opened before the event.
  std::vector<int> urlsAtEvent;
  // Held by pointer so a test can destroy the delegate early with reset and then call closures it
  // copied.
  std::unique_ptr<AppDelegate> delegate;
  // Counts posts of the dismiss-all-submenus notification, but only those after start has
  // returned.
  int dismissals = 0;
  platform::NotificationCenter::Token dismissToken;

  // The default host is the editor identifier, and nullopt gives the no-host case. Both seen flags
  // are stored true so the launch follow-up shows neither onboarding nor the catch-up tooltip.
  explicit MenuActionsHarness(std::optional<QString> resolved = QStringLiteral("org.gnome.TextEditor")) {
    f.resolved = resolved;
    f.platform.preferences.setBool(AppDelegate::kHasSeenOnboardingKey, true);
    f.platform.preferences.setBool(AppDelegate::kHasSeenPostOnboardingTooltipKey, true);
  }

  AppDelegate& start() {
    AppDelegateServices s = f.services();
    // The fixture's own sink is kept as inner, so the fixture still records every event after the
    // snapshot is taken.
    UsageEventReporter::TrackEvent inner = s.trackEvent;
    s.trackEvent = [this, inner](const QString& name, const Props& properties, const std::optional<QString>& host,
                                 const std::optional<QString>& hostName) {
      // The snapshot is taken before forwarding, so it shows the state at the moment the event was
      // sent.
      observedAtEvent.push_back(observe ? observe() : 0);
      clipboardAtEvent.push_back(f.pasteboard.string());
      urlsAtEvent.push_back(int(f.workspace.openedURLs().size()));
      inner(name, properties, host, hostName);
    };
    delegate = std::make_unique<AppDelegate>(std::move(s));
    delegate->performStartup();
    // Advancing one millisecond past kLaunchFollowUpDelay makes sure the follow-up has run, so its
    // work does not mix with the action under test.
    f.platform.scheduler.advance(platform::Millis(AppDelegate::kLaunchFollowUpDelay.count() + 1));
    // The observer is added after start-up so that dismissals during the launch are not counted.
    dismissToken = f.platform.notifications.addObserver(ActionMenuNotificationNames::kActionMenuDismissAllSubmenus,
                                                        [this](const platform::Notification&) { ++dismissals; });
    // Clears everything start-up produced, so each test starts counting from zero.
    reset();
    return *delegate;
  }

  void reset() {
    f.events.clear();
    f.calls.clear();
    observedAtEvent.clear();
    clipboardAtEvent.clear();
    urlsAtEvent.clear();
    dismissals = 0;
  }
};

// Builds the properties that every status-menu event carries, on top of any extras. insert
// overwrites, so an extra using one of these four keys is replaced.
Props menuProps(const QString& surface, const QString& control, Props extras = {},
                const QString& type = QStringLiteral("menu_item")) {
  extras.insert("source", "status_item");
  extras.insert("surface", surface);
  extras.insert("control", control);
  extras.insert("control_type", type);
  return extras;
}

// Each row runs once with a resolved host and once with no host. The handler must send exactly one
// event with the given name and properties, and its counter must rise by one.
TEST(MenuActions, EveryHandlerSendsItsEventThenActsOnce) {
  using Handler = void (AppDelegate::*)(QAction*);
  struct Row {
    const char* name;
    Handler handler;
    QString event;
    Props properties;
    // What the action has done so far; it must be one more after the handler than before.
    std::function<int(MenuActionsHarness&)> observe;
  };
  const QString more = "action_menu.more";
  const QString dev = "action_menu.more.developer_tools";
  const QString tours = "action_menu.more.developer_tools.tooltips";
  // calls counts one recorded call line; opened counts how often one exact address was opened.
  auto calls = [](const QString& line) { return [line](MenuActionsHarness& h) { return int(h.f.calls.count(line)); }; };
  auto opened = [](const QString& address) {
    return [address](MenuActionsHarness& h) { return int(h.f.workspace.openedURLs().count(QUrl(address))); };
  };
  // A tour starts by closing the submenus (the traits tour names its own as the one to keep).
  auto tour = [](TooltipFlow) { return [](MenuActionsHarness& h) { return h.dismissals; }; };
  // The four tour rows ignore their flow and are observed only through the dismiss count.
  const Row rows[] = {
      {"polish", &AppDelegate::handlePolishSelectedText, "action_menu_polish_selected_text_pressed",
       menuProps("action_menu.main", "polish_selected_text", {{"mode", "standard"}}), calls("trigger 0100")},
      {"fast polish", &AppDelegate::handleFastPolish, "action_menu_fast_polish_pressed",
       menuProps("action_menu.main", "fast_polish", {{"mode", "auto_replace"}}), calls("trigger 1100")},
      {"feedback", &AppDelegate::handleOpenSendFeedback, "action_menu_send_feedback_pressed",
       menuProps(more, "send_feedback"),
       [](MenuActionsHarness& h) {
         const auto* window = h.delegate->sendFeedbackWindowController();
         // Counts as acted only once the feedback window is shown with the bug category.
         return int(window && window->isShown() && window->category() == FeedbackCategory::bug);
       }},
      {"activity", &AppDelegate::handleOpenActivityWindow, "action_menu_open_activity_window_pressed",
       menuProps(more, "open_activity_window"),
       [](MenuActionsHarness& h) { return recordedActivityWindow(*h.delegate)->showCount; }},
      {"hot-key settings", &AppDelegate::handleOpenHotkeySettings, "action_menu_open_hotkey_settings_pressed",
       menuProps(more, "open_hotkey_settings"),
       [](MenuActionsHarness& h) {
         // Zero until the controller exists, then the fixture's settingsWindowShows value.
         return h.delegate->menuHandler().hotkeySettingsController() ? settingsWindowShows(h.f) : 0;
       }},
      {"privacy", &AppDelegate::handleOpenPrivacyPolicy, "action_menu_open_privacy_policy_pressed",
       menuProps(more, "open_privacy_policy"), opened("https://zenquill.example/privacy")},
      {"terms", &AppDelegate::handleOpenTerms, "action_menu_open_terms_pressed", menuProps(more, "open_terms"),
       opened("https://zenquill.example/terms")},
      {"quit", &AppDelegate::handleQuitApp, "action_menu_quit_pressed", menuProps(more, "quit_app"),
       [](MenuActionsHarness& h) { return int(h.delegate->isTerminationFlushInProgress() || h.f.quitCount > 0); }},
      {"onboarding", &AppDelegate::handleOpenOnboarding, "action_menu_open_onboarding_pressed",
       menuProps(dev, "open_onboarding"), [](MenuActionsHarness& h) { return h.f.onboarding->showCount; }},
      {"strategies", &AppDelegate::handleOpenBundleIDManagement, "action_menu_open_bundleid_strategies_pressed",
       menuProps(dev, "open_bundleid_strategies"),
       [](MenuActionsHarness& h) {
         return h.delegate->menuHandler().bundleIDManagementController() ? settingsWindowShows(h.f) : 0;
       }},
      {"debug ax", &AppDelegate::handleDebugAX, "action_menu_debug_ax_pressed", menuProps(dev, "debug_ax"),
       calls("debugDump")},
      {"snooze", &AppDelegate::handleClearPolishPopupSnooze, "action_menu_clear_polish_popup_snooze_pressed",
       menuProps(dev, "clear_polish_popup_snooze"),
       [](MenuActionsHarness& h) { return h.f.polishPopover->clearSnoozeCount; }},
      {"tour post-onboarding", &AppDelegate::handleShowPostOnboardingTooltips, "action_menu_tooltip_flow_pressed",
       menuProps(tours, "tooltip_flow", {{"flow", "post_onboarding"}}), tour(TooltipFlow::postOnboarding)},
      {"tour action menu", &AppDelegate::handleShowActionMenuTooltips, "action_menu_tooltip_flow_pressed",
       menuProps(tours, "tooltip_flow", {{"flow", "action_menu"}}), tour(TooltipFlow::actionMenu)},
      {"tour step 5", &AppDelegate::handleShowOnboardingStep5Tooltips, "action_menu_tooltip_flow_pressed",
       menuProps(tours, "tooltip_flow", {{"flow", "onboarding_step_5"}}), tour(TooltipFlow::onboardingStep5)},
      {"tour traits", &AppDelegate::handleShowDesiredWritingTraitsTooltips, "action_menu_tooltip_flow_pressed",
       menuProps(tours, "tooltip_flow", {{"flow", "desired_writing_traits"}}), tour(TooltipFlow::desiredWritingTraits)},
  };
  // A resolved identifier with its derived name, and nothing resolved with the placeholder name.
  const std::pair<std::optional<QString>, QString> hosts[] = {
      {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Name of org.gnome.TextEditor")},
      {std::nullopt, QStringLiteral("Current Application")}};
  for (const auto& [host, hostName] : hosts) {
    for (const Row& row : rows) {
      // A fresh harness for each row, so events, calls and windows do not carry over.
      MenuActionsHarness h(host);
      AppDelegate& delegate = h.start();
      // observe is set only after start so launch work is not observed; it captures this
      // iteration's harness and row by reference.
      h.observe = [&h, &row]() { return row.observe(h); };
      // before is read after reset, so the +1 check below counts only this handler.
      const int before = h.observe();
      (delegate.*row.handler)(nullptr);
      // Pending work runs so that handlers which act on the next turn are also counted.
      h.f.platform.scheduler.runPending();
      ASSERT_EQ(h.f.events.size(), 1u) << row.name;
      const auto& event = h.f.events[0];
      EXPECT_EQ(event.name, row.event) << row.name;
      EXPECT_EQ(event.properties, row.properties) << row.name;
      EXPECT_EQ(event.hostBundleId, host) << row.name;
      EXPECT_EQ(event.hostName, hostName) << row.name;
      // The snapshot at the event equals before, which shows that the handler sent its event
      // before acting.
      EXPECT_EQ(h.observedAtEvent[0], before) << row.name << ": acted before its event";
      EXPECT_EQ(h.observe(), before + 1) << row.name;
    }
  }
}

TEST(MenuActions, QuitGoesThroughTheFlushThenEnds) {
  MenuActionsHarness h;
  AppDelegate& delegate = h.start();
  delegate.handleQuitApp(nullptr);
  EXPECT_EQ(h.f.quitCount, 0);  // held back while queued events go out
  // One turn later the flush completes and quit follows exactly once.
  h.f.platform.scheduler.runPending();
  EXPECT_EQ(h.f.quitCount, 1);
}

TEST(MenuActions, PagesWithUnparsableAddressesOpenNothing) {
  MenuActionsHarness h;
  // One unparsable text and one empty string: both pages still send their events but open nothing.
  h.f.privacyAddress = QStringLiteral("not an address");
  h.f.termsAddress = QString();
  AppDelegate& delegate = h.start();
  delegate.handleOpenPrivacyPolicy(nullptr);
  delegate.handleOpenTerms(nullptr);
  EXPECT_EQ(h.f.events.size(), 2u);
  EXPECT_TRUE(h.f.workspace.openedURLs().isEmpty());
}

// Depth-first search for a leaf action carrying this data; entries that own a submenu are searched
// into but never returned.
QAction* findItem(QMenu& menu, const QString& data) {
  for (QAction* action : menu.actions()) {
    if (action->data().toString() == data && !action->menu<QMenu*>()) return action;
    if (QMenu* sub = action->menu<QMenu*>()) {
      if (QAction* found = findItem(*sub, data)) return found;
    }
  }
  return nullptr;
}

TEST(MenuActions, TraitToggleSendsTheNewStateAndRebuildsTheMenuFromItsOwnSignal) {
  MenuActionsHarness h;
  h.f.traits = {{"concise", "Concise"}, {"friendly", "Friendly"}};
  // Starting from friendly only, concise goes on in the first round and off in the second.
  h.f.desiredTraits = {"friendly"};
  AppDelegate& delegate = h.start();
  for (const char* expectedState : {"on", "off"}) {
    h.reset();
    // The item is looked up again each round because the previous round's rebuild replaced it.
    QAction* item = findItem(*delegate.statusItem().menu(), "concise");
    ASSERT_NE(item, nullptr);
    QPointer<QAction> old(item);
    item->trigger();  // the handler runs inside the item's own signal and rebuilds the menu
    // The old items are removed only on deferred delete, so those events are processed here before
    // the QPointer check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull()) << "the old items are gone after the rebuild";
    ASSERT_EQ(h.f.events.size(), 1u);
    EXPECT_EQ(h.f.events[0].name, "action_menu_trait_toggled");
    EXPECT_EQ(h.f.events[0].properties,
              menuProps("action_menu.traits", "trait_toggle", {{"traitId", "concise"}, {"state", expectedState}}));
    EXPECT_EQ(h.f.calls.filter("toggleTrait"), QStringList{"toggleTrait concise"});
    QAction* rebuilt = findItem(*delegate.statusItem().menu(), "concise");
    ASSERT_NE(rebuilt, nullptr);
    // The rebuilt item's check mark shows the new state.
    EXPECT_EQ(rebuilt->isChecked(), QString(expectedState) == "on");
  }
  // On and then off cancel out, so the fixture's set ends as it began.
  EXPECT_EQ(h.f.desiredTraits, (std::set<QString>{"friendly"}));
}

TEST(MenuActions, MissingOrUnknownRepresentedObjectsDoNothing) {
  MenuActionsHarness h;
  h.f.traits = {{"concise", "Concise"}};
  MessagingShareService::Destination mail;
  mail.id = "mail";
  mail.webURLBuilder = [](const MessagingShareService::ShareContext&) { return QUrl("https://mail.example/"); };
  h.f.destinations = {mail};
  AppDelegate& delegate = h.start();
  h.f.pasteboard.setString("what the person copied");
  // Empty data, a number and an unknown id match no trait and no destination.
  const QVariant objects[] = {QVariant(), QVariant(42), QVariant(QStringLiteral("unknown"))};
  for (const QVariant& object : objects) {
    QAction sender;
    sender.setData(object);
    delegate.handleToggleTrait(&sender);
    delegate.handleShareDestination(&sender);
  }
  // A null sender is ignored in the same way.
  delegate.handleToggleTrait(nullptr);
  delegate.handleShareDestination(nullptr);
  EXPECT_TRUE(h.f.events.empty());
  EXPECT_TRUE(h.f.calls.filter("toggleTrait").isEmpty());
  EXPECT_TRUE(h.f.workspace.openedURLs().isEmpty());
  // The pasteboard keeps the text copied earlier, because no share message was written.
  EXPECT_EQ(h.f.pasteboard.string(), QString("what the person copied"));
}

TEST(MenuActions, PauseToggleStoresAndChecksBeforeItsEvent) {
  MenuActionsHarness h;
  AppDelegate& delegate = h.start();
  QAction sender;
  sender.setCheckable(true);
  // Stored flag times two plus the check mark: 3 means stored and checked, 0 means both cleared.
  h.observe = [&]() {
    const bool stored = h.f.platform.preferences.boolValue(AppDelegate::kGlobalShortcutsPausedKey).value_or(false);
    return int(stored) * 2 + int(sender.isChecked());
  };
  delegate.handleToggleGlobalShortcuts(&sender);  // absent reads as false: now paused
  delegate.handleToggleGlobalShortcuts(&sender);
  ASSERT_EQ(h.f.events.size(), 2u);
  const QString dev = "action_menu.more.developer_tools";
  EXPECT_EQ(h.f.events[0].name, "action_menu_shortcuts_pause_toggled");
  EXPECT_EQ(h.f.events[0].properties, menuProps(dev, "pause_global_shortcuts", {{"state", "on"}}, "toggle"));
  EXPECT_EQ(h.f.events[1].properties, menuProps(dev, "pause_global_shortcuts", {{"state", "off"}}, "toggle"));
  EXPECT_EQ(h.observedAtEvent, (std::vector<int>{3, 0}));  // stored and checked, then both cleared
}

TEST(MenuActions, TelemetryToggleLeavesTheEventToTheSetterAndChecksItsResult) {
  struct Case {
    const char* name;
    bool changeAllowed;
    bool checkedAfter;
  };
  // With changes allowed the setter turns telemetry off and the check mark follows; when the
  // change is refused the mark stays checked.
  for (const Case& c : {Case{"dev flips", true, false}, Case{"prod stays on", false, true}}) {
    MenuActionsHarness h;
    h.f.telemetryChangeAllowed = c.changeAllowed;
    AppDelegate& delegate = h.start();
    QAction sender;
    sender.setCheckable(true);
    sender.setChecked(true);
    delegate.handleToggleLocalTelemetryReporting(&sender);
    // The handler sends no event itself; its setter call carries the new value and both host
    // fields.
    EXPECT_TRUE(h.f.events.empty()) << c.name;
    EXPECT_EQ(h.f.calls.filter("setTelemetry"),
              QStringList{"setTelemetry 0 org.gnome.TextEditor Name of org.gnome.TextEditor"})
        << c.name;
    EXPECT_EQ(sender.isChecked(), c.checkedAfter) << c.name;
  }
}

// A destination named by its id with a web link and, when hasApp is true, an app link that uses a
// zq- scheme.
MessagingShareService::Destination destination(const QString& id, bool hasApp) {
  MessagingShareService::Destination d;
  d.id = id;
  d.displayName = id;
  if (hasApp) {
    d.appURLBuilder = [id](const MessagingShareService::ShareContext&) {
      return std::optional<QUrl>(QUrl("zq-" + id + "://share"));
    };
  }
  d.webURLBuilder = [id](const MessagingShareService::ShareContext&) {
    return std::optional<QUrl>(QUrl("https://" + id + ".example/share"));
  };
  return d;
}

TEST(MenuActions, ShareOpensTheAppLinkOrFallsBackToTheWebLink) {
  struct Case {
    const char* name;
    bool hasApp;
    bool appRefused;
    QString opened;
  };
  // The app link opens when it exists and the workspace accepts its scheme; a refused scheme or a
  // missing app link falls back to the web link.
  const Case cases[] = {
      {"installed application", true, false, "zq-chat://share"},
      {"app link refused", true, true, "https://chat.example/share"},
      {"web only", false, false, "https://chat.example/share"},
  };
  for (const Case& c : cases) {
    MenuActionsHarness h;
    // Another destination with an app link comes first, so the handler must pick by id and not by
    // position.
    h.f.destinations = {destination("other", true), destination("chat", c.hasApp)};
    if (c.appRefused) h.f.workspace.refuseScheme("zq-chat");
    AppDelegate& delegate = h.start();
    QAction sender;
    sender.setData(QStringLiteral("chat"));
    delegate.handleShareDestination(&sender);
    // The expected message is built from the fixture's site address.
    const QString message = MessagingShareService::shareContext(h.f.siteAddress)->shareMessage;
    ASSERT_EQ(h.f.events.size(), 2u) << c.name;
    EXPECT_EQ(h.f.events[0].name, "action_menu_share_destination_pressed") << c.name;
    EXPECT_EQ(h.f.events[0].properties,
              menuProps("action_menu.more.share", "share_destination", {{"destination", "chat"}}))
        << c.name;
    EXPECT_EQ(h.f.events[1].name, "share_flow_started") << c.name;
    EXPECT_EQ(h.f.events[1].properties, (Props{{"destination", "chat"}})) << c.name;
    EXPECT_EQ(h.f.events[1].hostBundleId, QString("org.gnome.TextEditor")) << c.name;
    // At the second event the message is already on the pasteboard and nothing has been opened
    // yet.
    EXPECT_EQ(h.clipboardAtEvent[1], message) << c.name << ": the message is there before the flow starts";
    EXPECT_EQ(h.urlsAtEvent[1], 0) << c.name;
    EXPECT_EQ(h.f.workspace.openedURLs(), QList<QUrl>{QUrl(c.opened)}) << c.name;
  }
}

TEST(MenuActions, CopyLinkLeavesExactlyTheInvitationOrNothing) {
  struct Case {
    const char* name;
    QString site;
    std::optional<QString> clipboard;
  };
  // An address containing a space cannot be parsed, so no message is built and the text copied
  // earlier is gone as well.
  const Case cases[] = {
      {"site set", "https://zenquill.example/",
       MessagingShareService::shareContext("https://zenquill.example/")->shareMessage},
      {"unparsable site", "http://exa mple/", std::nullopt},
  };
  for (const Case& c : cases) {
    MenuActionsHarness h;
    h.f.siteAddress = c.site;
    AppDelegate& delegate = h.start();
    h.f.pasteboard.setString("what the person copied");
    delegate.handleCopyShareLink(nullptr);
    ASSERT_EQ(h.f.events.size(), 2u) << c.name;
    EXPECT_EQ(h.f.events[0].name, "action_menu_share_copy_link_pressed") << c.name;
    EXPECT_EQ(h.f.events[0].properties, menuProps("action_menu.more.share", "share_copy_link")) << c.name;
    EXPECT_EQ(h.f.events[1].name, "share_flow_started") << c.name;
    EXPECT_EQ(h.f.events[1].properties, (Props{{"destination", "copy_link"}})) << c.name;
    EXPECT_EQ(h.f.pasteboard.string(), c.clipboard) << c.name;
    // Exactly one format, so the message is written on its own with no other representation.
    if (c.clipboard) EXPECT_EQ(h.f.pasteboard.contents().formats.size(), 1u) << c.name;
    EXPECT_TRUE(h.f.workspace.openedURLs().isEmpty()) << c.name;
  }
}

// ---- The action closures ----

struct ClosureRow {
  const char* name;
  // A member pointer into ActionMenuActions, so one row can be invoked on the delegate's table or
  // on a copy of it.
  ActionMenuActions::Action ActionMenuActions::*action;
  const char* log;  // empty: the closure logs nothing of its own
  // Menu closed: -1 never, 0 at once, 1 one main-loop turn later.
  int closesMenu;
  // Null for the onboarding and snooze rows; the tests substitute the shared managers' counters.
  std::function<int(MenuActionsHarness&)> target;  // what it has done so far
  bool targetWithoutDelegate;                      // still done with the delegate gone
  bool logsOnlyWithDelegate = false;               // the line comes from the delegate itself
};

std::vector<ClosureRow> closureRows() {
  // Turns a controller getter into a counter that reads showCount, or 0 while there is no
  // controller.
  auto showCount = [](auto getter) {
    return [getter](MenuActionsHarness& h) {
      const auto* c = getter(h);
      return c ? c->showCount : 0;
    };
  };
  return {
      {"activity", &ActionMenuActions::onOpenActivityWindow, "[ZQ-Mac][Action] Open Activity Window invoked", 0,
       showCount([](MenuActionsHarness& h) { return h.delegate ? recordedActivityWindow(*h.delegate) : nullptr; }),
       false},
      {"onboarding", &ActionMenuActions::onOpenOnboarding, "[ZQ-Mac][Action] Open Onboarding invoked", 0, nullptr,
       true},
      {"debug ax", &ActionMenuActions::onDebugAX, "[ZQ-Mac][Action] Debug AX invoked", -1,
       [](MenuActionsHarness& h) { return int(h.f.calls.count("debugDump")); }, false},
      {"strategies", &ActionMenuActions::onOpenBundleIDManagement, "[ZQ-Mac][Action] Open BundleID Management invoked",
       1,
       [](MenuActionsHarness& h) {
         return h.delegate->menuHandler().bundleIDManagementController() ? settingsWindowShows(h.f) : 0;
       },
       false},
      {"hot-key settings", &ActionMenuActions::onOpenHotkeySettings, "[ZQ-Mac][Action] Open Hotkey Settings invoked", 1,
       [](MenuActionsHarness& h) {
         return h.delegate->menuHandler().hotkeySettingsController() ? settingsWindowShows(h.f) : 0;
       },
       false},
      {"feedback", &ActionMenuActions::onOpenSendFeedback, "[ZQ-Mac][Action] Open Send Feedback invoked", 0,
       [](MenuActionsHarness& h) {
         const auto* w = h.delegate->sendFeedbackWindowController();
         return int(w && w->isShown() && w->category() == FeedbackCategory::bug);
       },
       false},
      {"snooze", &ActionMenuActions::onClearPolishPopoverSnooze, "[ZQ-Mac][Action] Clear polish popover snooze", 0,
       nullptr, true},
      // A tour starts by closing the submenus.
      {"tour", &ActionMenuActions::onShowActionMenuTooltips, "[ZQ-Mac][Action] Show ActionMenu Flow Tooltips invoked",
       0, [](MenuActionsHarness& h) { return h.dismissals; }, false, true},
  };
}

// Every closure must act exactly once, dismiss submenus at once, one turn later or never as
// closesMenu says, and print only its own action line.
TEST(ActionClosures, WithTheDelegateEachLogsClosesTheMenuAsItShouldAndActs) {
  for (const ClosureRow& row : closureRows()) {
    MenuActionsHarness h;
    AppDelegate& delegate = h.start();
    auto onboarding = h.f.onboarding;
    // The delegate's shared manager is the same object the fixture holds, so the fake's counters
    // reflect what the closure did.
    EXPECT_EQ(delegate.sharedOnboardingManager(), onboarding);
    auto popover = h.f.polishPopover;
    EXPECT_EQ(delegate.sharedPolishPopoverManager(), popover);
    std::function<int(MenuActionsHarness&)> target = row.target;
    // Rows without a target fall back to the onboarding show count or, failing that, the popover's
    // snooze-clear count.
    if (!target && row.action == &ActionMenuActions::onOpenOnboarding) {
      target = [onboarding](MenuActionsHarness&) { return onboarding->showCount; };
    }
    if (!target) target = [popover](MenuActionsHarness&) { return popover->clearSnoozeCount; };
    const int before = target(h);
    StdoutCapture out;
    ((*delegate.actions()).*row.action)();
    EXPECT_EQ(target(h), before + 1) << row.name;
    // closesMenu 0 is the only case where the dismissal is seen before any pending work runs.
    EXPECT_EQ(h.dismissals, row.closesMenu == 0 ? 1 : 0) << row.name;
    h.f.platform.scheduler.runPending();
    // After one turn, rows with 0 or 1 have dismissed once and rows with -1 never.
    EXPECT_EQ(h.dismissals, row.closesMenu >= 0 ? 1 : 0) << row.name;
    const QStringList actionLines = out.lines().filter("[ZQ-Mac][Action]");
    EXPECT_EQ(actionLines, QString(row.log).isEmpty() ? QStringList{} : QStringList{row.log}) << row.name;
  }
}

TEST(ActionClosures, WithTheDelegateGoneOnlyTheSharedManagersAct) {
  for (const ClosureRow& row : closureRows()) {
    MenuActionsHarness h;
    AppDelegate& delegate = h.start();
    auto onboarding = h.f.onboarding;
    EXPECT_EQ(delegate.sharedOnboardingManager(), onboarding);
    auto popover = h.f.polishPopover;
    const int onboardingBefore = onboarding->showCount;
    // A copy of the closure table outlives the delegate, which reset destroys.
    const ActionMenuActions table = *delegate.actions();
    h.delegate.reset();
    StdoutCapture out;
    (table.*row.action)();
    h.f.platform.scheduler.runPending();
    const QStringList actionLines = out.lines().filter("[ZQ-Mac][Action]");
    // With the delegate gone a row still logs unless its line comes from the delegate itself.
    const bool logs = !QString(row.log).isEmpty() && !row.logsOnlyWithDelegate;
    EXPECT_EQ(actionLines, logs ? QStringList{row.log} : QStringList{}) << row.name;
    // Only the onboarding and snooze closures still reach their shared managers; nothing else
    // acts, dumps or dismisses.
    EXPECT_EQ(onboarding->showCount - onboardingBefore, row.action == &ActionMenuActions::onOpenOnboarding ? 1 : 0)
        << row.name;
    EXPECT_EQ(popover->clearSnoozeCount, row.action == &ActionMenuActions::onClearPolishPopoverSnooze ? 1 : 0)
        << row.name;
    EXPECT_FALSE(h.f.calls.contains("debugDump")) << row.name;
    EXPECT_EQ(h.dismissals, 0) << row.name;
  }
}

TEST(ActionClosures, UntrustedDebugDumpsNothingAfterThePrompt) {
  MenuActionsHarness h;
  h.f.trusted = false;
  AppDelegate& delegate = h.start();
  delegate.actions()->onDebugAX();
  // The trust prompt is the only call recorded, with no debugDump after it.
  EXPECT_EQ(h.f.calls, QStringList{"trustPrompt"});
}

TEST(ActionClosures, SettingsWindowsAreMadeOnceAndReused) {
  MenuActionsHarness h;
  AppDelegate& delegate = h.start();
  delegate.actions()->onOpenHotkeySettings();
  delegate.actions()->onOpenBundleIDManagement();
  auto* hotkeys = delegate.menuHandler().hotkeySettingsController();
  auto* strategies = delegate.menuHandler().bundleIDManagementController();
  delegate.actions()->onOpenHotkeySettings();
  delegate.actions()->onOpenBundleIDManagement();
  EXPECT_EQ(delegate.menuHandler().hotkeySettingsController(), hotkeys);
  EXPECT_EQ(delegate.menuHandler().bundleIDManagementController(), strategies);
  // Four shows but the same two controllers, so a second open reuses the existing window instead
  // of making a new one.
  EXPECT_EQ(settingsWindowShows(h.f), 4);
  EXPECT_TRUE(hotkeys->window().isVisible());
  EXPECT_TRUE(strategies->window().isVisible());
}

TEST(ActionClosures, TheMenuClosingQueuedByTheHandlerDoesNothingOnceTheDelegateIsGone) {
  MenuActionsHarness h;
  AppDelegate& delegate = h.start();
  // The close is queued, then the delegate is destroyed before the queue runs.
  delegate.menuHandler().closeStatusMenuAsync();
  h.delegate.reset();
  h.f.platform.scheduler.runPending();
  EXPECT_EQ(h.dismissals, 0);
}

TEST(ActionClosures, LikeAndUndoDoNothing) {
  MenuActionsHarness h;
  AppDelegate& delegate = h.start();
  delegate.actions()->onLike();
  delegate.actions()->onUndoRewrite();
  delegate.actions()->onUndo();
  h.f.platform.scheduler.runPending();
  // These three closures record no call, send no event and dismiss nothing, even after a turn.
  EXPECT_TRUE(h.f.calls.isEmpty());
  EXPECT_TRUE(h.f.events.empty());
  EXPECT_EQ(h.dismissals, 0);
}

}  // namespace
}  // namespace zq::shelltest
