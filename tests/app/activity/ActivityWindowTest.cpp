/*
 * Drives the real ActivityWindowController offscreen, over a fixture store with five rewrites:
 * four from the editor on three days and one with no host. controller() creates the controller
 * lazily, so a test can first add rows or set a palette. showLoaded() shows the window, runs the
 * scheduled store work and then processes Qt events, so the loaded content is on screen before any
 * check. Tests then act on widgets and check their state, the stored rows read back through the
 * store, refresh notifications counted by an observer, and the analytics events the fixture
 * records, looked up by name. Some tests also save screenshots in light and dark palettes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/actionmenu/FeedbackCategory.h"
#include "app/activity/ActivityContentList.h"
#include "app/activity/ActivityDiffLineView.h"
#include "app/activity/ActivityEmptyState.h"
#include "app/activity/ActivityHeader.h"
#include "app/activity/ActivityHoverHelp.h"
#include "app/activity/ActivityIconButton.h"
#include "app/activity/ActivityNotificationNames.h"
#include "app/activity/ActivityPage.h"
#include "app/activity/ActivitySidebar.h"
#include "app/activity/ActivitySidebarPrivacyPopover.h"
#include "app/activity/ActivityWindowController.h"
#include "app/activity/ActivityWindowView.h"
#include "app/activity/EmptyStateStepRow.h"
#include "app/activity/PolishActivityRow.h"
#include "app/activity/SidebarListItem.h"
#include "app/activity/SidebarSectionHeader.h"
#include "app/activity/WindowControlsRow.h"
#include "app/ui/StyledButton.h"
#include "tests/app/activity/ActivityFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

using activitytest::ActivityFixture;
using activitytest::at;
using platform::ActivationPolicy;
using testsupport::Screenshots;
using testsupport::TestPalettes;

const QString kEditor = QStringLiteral("org.example.Editor");
const QString kMail = QStringLiteral("org.example.Mail");

// The real window on a store with a few rewrites over three days, shown offscreen.
class ActivityWindow : public ::testing::Test, public ActivityFixture {
 protected:
  // Paint is in the main section but has no history, and Chess is in the other section. The liked
  // row is stored already liked, so toggling it gives "unliked". The deletedLine rewrite drops
  // "quick update", which gives its diff a removed line.
  void SetUp() override {
    installed = {entry(kEditor, "Editor", "steelblue"), entry(kMail, "Mail", "orange"),
                 entry("org.example.Paint", "Paint", "seagreen"), entry("org.example.Chess", "Chess", "")};
    sections = {{kEditor, "main"}, {kMail, "main"}, {"org.example.Paint", "main"}, {"org.example.Chess", "other"}};
    liked = add(kEditor, "Thanks for the quick reply, I will look at it tomorow.",
                "Thanks for the quick reply. I will look at it tomorrow.", at(2026, 3, 2, 9, 15), true);
    deletedLine = add(kEditor, "Dear team,\nquick update\nthe launch moves to Friday",
                      "Dear team,\nthe launch moves to Friday.", at(2026, 3, 2, 8, 40));
    add(kEditor, "can you send me the the file", "Could you send me the file?", at(2026, 3, 1, 23, 58));
    add(kEditor, "meeting at 3", "The meeting is at 3 pm.", at(2026, 2, 27, 14, 5));
    // No host, so this row falls into the unknown group and never counts toward the editor.
    add(std::nullopt, "no host here", "No host here.", at(2026, 2, 20, 10, 0));
  }

  // services_ is kept in the fixture so a test can build an ActivityPage on the same services as
  // the window.
  ActivityWindowController& controller() {
    if (!controller_) {
      services_ = services();
      controller_ = std::make_unique<ActivityWindowController>(services_);
    }
    return *controller_;
  }
  ActivityWindowView& view() { return *controller().view(); }
  ActivitySidebar& sidebar() { return *view().sidebar(); }
  ActivityPage& page() { return *view().page(); }

  // Shows the window and lets the reloads finish.
  void showLoaded(bool activate = true) {
    // settle() runs the scheduled fetches and applies, and processEvents() then lets Qt lay out
    // the rebuilt widgets.
    controller().show(activate);
    settle();
    QApplication::processEvents();
  }
  int refreshes() const { return refreshCount; }
  // The observer counts every refresh notification. Its token is held in the fixture for the rest
  // of the test.
  void countRefreshes() {
    token = platform.notifications.addObserver(ActivityNotificationNames::kActivityWindowRefresh,
                                               [this](const platform::Notification&) { ++refreshCount; });
  }
  // Searches the current list by rewrite id rather than keeping row pointers, because reloads can
  // rebuild rows. It returns nullptr when there is no list or the row has been deleted.
  PolishActivityRow* rowOf(int64_t id) {
    if (!page().contentList()) return nullptr;
    for (PolishActivityRow* row : page().contentList()->rows()) {
      if (row->entry().rewriteId == id) return row;
    }
    return nullptr;
  }
  // Reads the store directly with a cap of 1000. runPending() completes the fetch callback before
  // the ids are returned.
  std::vector<int64_t> storedIds() {
    std::vector<int64_t> ids;
    store->fetchEntries(1000, [&](std::vector<LocalRewriteEntry> rows) {
      for (const auto& r : rows) ids.push_back(r.id);
    });
    platform.scheduler.runPending();
    return ids;
  }
  void picture(const QString& name) {
    // Pending layout and paint events are processed first, so the picture shows the current state.
    // An empty path from save means nothing was written.
    QApplication::processEvents();
    EXPECT_FALSE(Screenshots::save(*controller().window(), name).isEmpty()) << "not written: " << name.toStdString();
  }

  int64_t liked = 0;
  int64_t deletedLine = 0;
  int refreshCount = 0;
  platform::NotificationCenter::Token token;
  ActivityServices services_;
  std::unique_ptr<ActivityWindowController> controller_;
};

TEST_F(ActivityWindow, ShowShowCloseRestoresThePolicyOfTheFirstShow) {
  countRefreshes();
  // The first show takes the activation policy in force before it. The second show, with activate
  // false, must not take over that saved policy.
  controller().show(true);
  controller().show(false);
  EXPECT_EQ(policy.activationPolicy(), ActivationPolicy::Policy::regular);
  EXPECT_EQ(refreshes(), 2) << "every show posts a refresh";
  // The minimum and maximum sizes are equal, so the window stays at 900 by 600.
  EXPECT_EQ(controller().window()->size(), QSize(900, 600));
  EXPECT_EQ(controller().window()->minimumSize(), controller().window()->maximumSize());
  controller().window()->close();
  // Closing restores the policy saved by the first show.
  EXPECT_EQ(policy.activationPolicy(), ActivationPolicy::Policy::accessory);
  EXPECT_FALSE(controller().isVisible());
  // A second close restores nothing more; ordering out is no close.
  policy.setActivationPolicy(ActivationPolicy::Policy::prohibited);
  // This show saves the prohibited policy. orderOut hides the window without restoring it; only
  // the later close restores it.
  controller().show(true);
  controller().orderOut();
  EXPECT_EQ(policy.activationPolicy(), ActivationPolicy::Policy::regular);
  controller().window()->close();
  EXPECT_EQ(policy.activationPolicy(), ActivationPolicy::Policy::prohibited);
}

TEST_F(ActivityWindow, LoadsSelectsTheNewestApplicationAndKeepsTheSelection) {
  showLoaded();
  // The editor holds the newest rewrite, so it is selected after the first load.
  ASSERT_EQ(view().state().selectedAppId(), kEditor);
  ASSERT_NE(page().contentList(), nullptr);
  EXPECT_EQ(page().contentList()->dayHeadings(),
            (QStringList{"Monday, 2 March 2026", "Sunday, 1 March 2026", "Friday, 27 February 2026"}));
  EXPECT_EQ(page().contentList()->rows().size(), 4);
  EXPECT_EQ(page().contentList()->separatorCount(), 1);
  // The header badge counts all five stored rows, the unknown one included.
  EXPECT_EQ(sidebar().header()->badgeText(), "5");
  EXPECT_EQ(rowOf(liked)->timeText(), "9:15 AM");

  SidebarListItem* unknown = sidebar().rowFor("unknown");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->item().name, "Unknown App");
  unknown->handleTap();
  EXPECT_EQ(view().state().selectedAppId(), "unknown");
  // The posted refresh makes the window reload. The selection stays because "unknown" is still
  // listed after the reload.
  platform.notifications.post(ActivityNotificationNames::kActivityWindowRefresh);
  settle();
  EXPECT_EQ(view().state().selectedAppId(), "unknown") << "a reload keeps a listed selection";
  ASSERT_NE(page().contentList(), nullptr);
  // The unknown group holds only the hostless rewrite.
  EXPECT_EQ(page().contentList()->rows().size(), 1);
}

// A like and a delete far down a long list reload the page: the list stays where the person
// scrolled it, and the other rows keep their hover, copy check mark and open delete alert.
TEST_F(ActivityWindow, AReloadKeepsTheScrollOffsetAndTheRowsStates) {
  // Forty notes one minute apart on a day newer than the setup rows sit at the top, which makes
  // the list long enough to scroll.
  for (int k = 0; k < 40; ++k) {
    add(kEditor, QStringLiteral("note number %1 for the team").arg(k),
        QStringLiteral("Note number %1 for the team.").arg(k), at(2026, 3, 3, 8, k));
  }
  showLoaded();
  ActivityContentList* list = page().contentList();
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->rows().size(), 40);
  QScrollBar* scroll = list->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  // The target row and its three neighbours lie well below the first screen. Each neighbour holds
  // one of the states that must survive a reload.
  PolishActivityRow* target = list->rows()[36];
  const int64_t targetId = target->entry().rewriteId;
  const int64_t hoveredId = list->rows()[35]->entry().rewriteId;
  const int64_t copiedId = list->rows()[34]->entry().rewriteId;
  const int64_t alertId = list->rows()[33]->entry().rewriteId;
  list->ensureWidgetVisible(target);
  const int offset = scroll->value();
  ASSERT_GT(offset, 0);
  rowOf(hoveredId)->setHovering(true);
  rowOf(copiedId)->copyPolishedText();
  rowOf(alertId)->requestDelete(PolishActivityRow::DeleteSource::button);

  // Comparing the list pointer proves the rows were updated in place, because a rebuilt list would
  // have lost its scroll offset and row states.
  auto expectKept = [&](const char* after) {
    ASSERT_EQ(page().contentList(), list) << after << ": the list was built again";
    EXPECT_EQ(scroll->value(), offset) << after;
    ASSERT_NE(rowOf(hoveredId), nullptr);
    EXPECT_TRUE(rowOf(hoveredId)->isHovering()) << after;
    EXPECT_TRUE(rowOf(copiedId)->didCopy()) << after;
    EXPECT_NE(rowOf(alertId)->deleteAlert(), nullptr) << after;
  };
  rowOf(targetId)->toggleLike();
  // runPending() finishes the store write and the reload it triggers. processEvents() applies the
  // result to the widgets.
  platform.scheduler.runPending();
  QApplication::processEvents();
  expectKept("like");
  EXPECT_TRUE(rowOf(targetId)->entry().isLiked) << "the reload brought the stored value";

  rowOf(targetId)->confirmDelete();
  platform.scheduler.runPending();
  QApplication::processEvents();
  // The deleted row is gone, while expectKept still finds the three neighbours with their states.
  EXPECT_EQ(rowOf(targetId), nullptr);
  expectKept("delete");
  picture("activity-reload-keeps-rows");
}

// Day headings and times in the person's locale, with the fixed patterns.
TEST_F(ActivityWindow, DatesAndTimesFollowThePersonsLocale) {
  struct Row {
    const char* locale;
    QStringList headings;
    QString time;
  };
  // The default locale is saved first and restored after the loop, so later tests format dates as
  // before.
  const QLocale previous;
  for (const Row& row :
       {Row{"en_US", {"Monday, 2 March 2026", "Sunday, 1 March 2026", "Friday, 27 February 2026"}, "9:15 AM"},
        Row{"de_DE", {"Montag, 2 März 2026", "Sonntag, 1 März 2026", "Freitag, 27 Februar 2026"}, "9:15 AM"}}) {
    SCOPED_TRACE(row.locale);
    QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
    showLoaded();
    ASSERT_NE(page().contentList(), nullptr);
    EXPECT_EQ(page().contentList()->dayHeadings(), row.headings);
    EXPECT_EQ(rowOf(liked)->timeText(), row.time);
    // Closing between passes makes the next showLoaded show the window again and reload under the
    // new locale.
    controller().window()->close();
  }
  QLocale::setDefault(previous);
}

TEST_F(ActivityWindow, LikeAndConfirmedDeleteRefreshAfterTheStoreCancelDoesNothing) {
  showLoaded();
  countRefreshes();
  // The liked row starts liked, so this toggle stores unliked. The refresh is posted only once
  // settle() has run the store write.
  rowOf(liked)->toggleLike();
  EXPECT_EQ(refreshes(), 0) << "not before the store has finished";
  settle();
  EXPECT_EQ(refreshes(), 1);
  ASSERT_NE(rowOf(liked), nullptr);
  EXPECT_FALSE(rowOf(liked)->entry().isLiked) << "the reload brought the stored value";

  PolishActivityRow* row = rowOf(deletedLine);
  row->requestDelete(PolishActivityRow::DeleteSource::contextMenu);
  ASSERT_NE(row->deleteAlert(), nullptr);
  // The delete alert is window-modal, so it is attached to the activity window.
  EXPECT_EQ(row->deleteAlert()->windowModality(), Qt::WindowModal);
  // Cancel deletes nothing and posts no refresh, so five rows stay stored and the count stays at
  // one.
  row->deleteAlert()->button(QMessageBox::Cancel)->click();
  settle();
  EXPECT_EQ(refreshes(), 1);
  EXPECT_EQ(storedIds().size(), 5u);

  row = rowOf(deletedLine);
  row->requestDelete(PolishActivityRow::DeleteSource::button);
  QAbstractButton* remove = nullptr;
  // The Delete button is found by its text because it is not a standard QMessageBox button.
  for (QAbstractButton* b : row->deleteAlert()->buttons()) {
    if (b->text() == "Delete") remove = b;
  }
  ASSERT_NE(remove, nullptr);
  remove->click();
  // Clicking Delete posts no refresh yet. The refresh comes only after the store has removed the
  // row during settle().
  EXPECT_EQ(refreshes(), 1);
  settle();
  EXPECT_EQ(refreshes(), 2);
  EXPECT_EQ(storedIds().size(), 4u);
  EXPECT_EQ(rowOf(deletedLine), nullptr);

  QStringList pressed;
  for (const auto& e : eventsNamed("activity_window_entry_delete_pressed")) pressed << e.properties["control_type"];
  // The first request, from the context menu, is reported as "button". The second, from the row's
  // button, is reported as "icon_button".
  EXPECT_EQ(pressed, (QStringList{"button", "icon_button"}));
  EXPECT_EQ(eventsNamed("activity_window_entry_delete_confirmed").size(), 1u);
  const auto like = eventsNamed("activity_window_entry_like_toggled");
  ASSERT_EQ(like.size(), 1u);
  EXPECT_EQ(like[0].properties["state"], "unliked");
  EXPECT_EQ(like[0].properties["rewriteId"], QString::number(liked));
  // The host fields come from the row's bundle id, and the fixture derives the host name from that
  // id.
  EXPECT_EQ(like[0].hostBundleId, kEditor);
  EXPECT_EQ(like[0].hostName, "Name of " + kEditor);
}

TEST_F(ActivityWindow, CopyPutsTheStoredTextAndConfirmsFor1200Ms) {
  showLoaded();
  PolishActivityRow* row = rowOf(deletedLine);
  row->copyPolishedText();
  // The pasteboard gets the stored rewritten text with its newline, not the original text.
  EXPECT_EQ(pasteboard.string(), "Dear team,\nthe launch moves to Friday.");
  EXPECT_TRUE(row->didCopy());
  EXPECT_EQ(row->copyButton()->symbol(), "checkmark");
  EXPECT_EQ(ActivityHoverHelp::text(*row->copyButton()), "Copied");
  // The second copy comes 600 ms into the confirmation. The check mark still ends 1200 ms after
  // the first copy, so a repeat copy does not restart the timer.
  platform.scheduler.advance(platform::Millis(600));
  row->copyPolishedText();
  platform.scheduler.advance(platform::Millis(600));
  EXPECT_FALSE(row->didCopy()) << "1.2 s after the first copy of a burst";
  EXPECT_EQ(row->copyButton()->symbol(), "doc.on.doc");
}

TEST_F(ActivityWindow, ShowRemovedFollowsThePreferenceInEveryRow) {
  showLoaded();
  PolishActivityRow* row = rowOf(deletedLine);
  const int allLines = row->visibleLineCount();
  // The toggle writes the shared preference, so every row, not only this one, hides its removed
  // lines.
  row->toggleShowRemoved();
  EXPECT_EQ(platform.preferences.boolValue(PolishActivityRow::kShowRemovedKey), false);
  EXPECT_LT(row->visibleLineCount(), allLines);
  for (PolishActivityRow* other : page().contentList()->rows()) EXPECT_FALSE(other->showRemoved());
  // Setting the preference from outside the row also updates the row, so rows follow the stored
  // value rather than their own flag.
  platform.preferences.setBool(PolishActivityRow::kShowRemovedKey, true);
  EXPECT_EQ(row->visibleLineCount(), allLines);
  const auto toggled = eventsNamed("activity_window_entry_show_removed_toggled");
  ASSERT_EQ(toggled.size(), 1u);
  // Only the toggle in the row sends an event. Setting the preference directly sends none.
  EXPECT_EQ(toggled[0].properties["state"], "off");
}

TEST_F(ActivityWindow, SidebarEventsAndActions) {
  showLoaded();
  // Other Apps: collapsed at first, "on" then "off".
  ASSERT_NE(sidebar().otherAppsRow(), nullptr);
  ASSERT_NE(sidebar().rowFor("org.example.Chess"), nullptr);
  // Chess is in the other section, which starts collapsed, so its row exists but is hidden.
  EXPECT_FALSE(sidebar().rowFor("org.example.Chess")->isVisibleTo(&sidebar()));
  sidebar().toggleOtherApps();
  EXPECT_TRUE(sidebar().rowFor("org.example.Chess")->isVisibleTo(&sidebar()));
  sidebar().toggleOtherApps();
  QStringList states;
  for (const auto& e : eventsNamed("activity_window_other_apps_toggled")) states << e.properties["state"];
  EXPECT_EQ(states, (QStringList{"on", "off"}));

  // Privacy: only the opening is reported; learn more opens the page.
  sidebar().togglePrivacyInfo();
  ASSERT_NE(sidebar().header()->popover(), nullptr);
  EXPECT_TRUE(sidebar().header()->popover()->isVisible());
  // The second toggle closes the popover. Only the first toggle, which opens it, sends an event.
  sidebar().togglePrivacyInfo();
  EXPECT_FALSE(sidebar().header()->popover()->isVisible());
  EXPECT_EQ(eventsNamed("activity_window_sidebar_privacy_info_opened").size(), 1u);
  sidebar().openPrivacyPolicy();
  EXPECT_EQ(workspace.openedURLs(), QList<QUrl>{QUrl("https://zenquill.example/privacy")});
  // Opening the privacy page also dismisses the popover.
  EXPECT_FALSE(sidebar().isPrivacyPopoverPresented());

  // Send Feedback opens the form on "Bug".
  std::optional<FeedbackCategory> category;
  auto feedback = platform.notifications.addObserver(ActivityNotificationNames::kOpenSendFeedback,
                                                     [&](const platform::Notification& note) {
                                                       // The pointer form of any_cast yields null when the
                                                       // notification carries another type, so a wrong
                                                       // object leaves category empty.
                                                       if (auto* c = std::any_cast<FeedbackCategory>(&note.object))
                                                         category = *c;
                                                     });
  sidebar().sendFeedback();
  EXPECT_EQ(category, FeedbackCategory::bug);
  const auto sent = eventsNamed("activity_window_send_feedback_pressed");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].properties, (QMap<QString, QString>{{"source", "activity_window"},
                                                        {"surface", "activity_window.sidebar_footer"},
                                                        {"control", "send_feedback"},
                                                        {"control_type", "button"}}));

  // Delete on an application's row removes its whole history, without asking, then reloads.
  SidebarListItem* editor = sidebar().rowFor(kEditor);
  // A drag of -60 followed by its end leaves the row swiped open, which shows its delete action.
  editor->dragChanged(-60);
  editor->dragEnded(-60);
  ASSERT_TRUE(editor->swipe().isSwipedOpen());
  editor->deletePressed();
  settle();
  // Deleting the editor's history removes its four rows and leaves only the hostless one.
  EXPECT_EQ(storedIds().size(), 1u);
  ASSERT_NE(sidebar().rowFor(kEditor), nullptr) << "still a catalogue application";
  EXPECT_EQ(sidebar().rowFor(kEditor)->item().badgeCount, 0);
  // The editor is still a catalogue tile, so its row remains with a zero badge and stays selected.
  EXPECT_EQ(view().state().selectedAppId(), kEditor);
  const auto deleted = eventsNamed("activity_window_sidebar_app_delete_pressed");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].properties["targetBundleId"], kEditor);

  // The unknown group's delete passes no host and empties the list of history applications.
  sidebar().deleteHistory(sidebar().rowFor("unknown")->item());
  settle();
  EXPECT_TRUE(storedIds().empty());
  EXPECT_EQ(sidebar().rowFor("unknown"), nullptr);
}

TEST_F(ActivityWindow, OpenButtonsActivateARunningCopyElseStartTheEntry) {
  showLoaded();
  ActivityHeader* header = page().header();
  // No running copy of the editor exists, so its entry is started, and the button shows "Opening…"
  // until settle() finishes the launch.
  header->openTargetApp();
  EXPECT_TRUE(header->isOpeningApp());
  EXPECT_EQ(header->openButton()->text(), "Opening…");
  ASSERT_EQ(workspace.openedEntries().size(), 1);
  EXPECT_EQ(workspace.openedEntries()[0].id, kEditor);
  settle();
  EXPECT_FALSE(header->isOpeningApp());

  // Once a running instance with process id 77 exists, opening activates it instead of starting
  // the entry again.
  workspace.addApplication({77, kEditor, "Editor", "/usr/bin/editor"});
  header->openTargetApp();
  EXPECT_EQ(workspace.activationRequests(), QList<qint64>{77});
  EXPECT_EQ(workspace.openedEntries().size(), 1);

  header->openZenquillMenu();
  const auto target = eventsNamed("activity_window_open_target_app_pressed");
  // Both open presses are reported, each naming the editor and the header surface.
  ASSERT_EQ(target.size(), 2u);
  EXPECT_EQ(target[0].properties["targetBundleId"], kEditor);
  EXPECT_EQ(target[0].properties["surface"], "activity_window.header");
  EXPECT_EQ(eventsNamed("activity_window_open_menu_pressed").size(), 1u);
}

TEST_F(ActivityWindow, EmptyStateOfAnApplicationWithoutHistory) {
  showLoaded();
  // Paint has no stored rewrites, so selecting it shows the empty state instead of a list.
  view().state().select("org.example.Paint");
  ActivityEmptyState* empty = page().emptyState();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->title(), "No Activity Yet for Paint");
  EXPECT_EQ(empty->steps()[3]->keyCaps(), (QStringList{"Super", "Shift", "X"}));
  EXPECT_FALSE(empty->steps()[1]->isClickable());
  int menus = 0;
  auto menu = platform.notifications.addObserver(ActivityNotificationNames::kOpenZenquillMenu,
                                                 [&](const platform::Notification&) { ++menus; });
  // The step at index 2 posts the open-menu notification. The step at index 0 and tryInApp each
  // start Paint's entry, which gives one menu and two opened entries.
  empty->steps()[2]->click();
  empty->steps()[0]->click();
  empty->tryInApp();
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(workspace.openedEntries().size(), 2);
  QStringList controls;
  // Only the empty-state events are kept, in the order the three controls were used.
  for (const auto& e : events) {
    if (e.properties["surface"] == "activity_window.empty_state") controls << e.properties["control"];
  }
  EXPECT_EQ(controls, (QStringList{"step_open_menu", "step_open_app", "try_in_app"}));

  // Our own page cannot open itself.
  ActivityPage own(services_);
  // An item with the app's own bundle id makes the page disable every control that would open that
  // app.
  ActivityItem self;
  self.bundleId = "ai.zenquill.mac";
  self.name = "Zenquill";
  own.setContent(&self, {});
  EXPECT_FALSE(own.emptyState()->tryButton()->isEnabled());
  EXPECT_TRUE(own.emptyState()->steps()[0]->isDisabled());
  EXPECT_FALSE(own.header()->openButton()->isEnabled());
  // Nothing selected.
  own.setContent(nullptr, {});
  EXPECT_EQ(own.emptyState()->title(), "No Activity Yet for your app");
  EXPECT_EQ(own.header()->openButton()->text(), "Open Selected App");
}

TEST_F(ActivityWindow, WindowControlsShareOneHoverAndReportBeforeActing) {
  showLoaded();
  WindowControlsRow* controls = view().controls();
  controls->buttonHoverChanged(true);
  // Leaving one button on the way to the next keeps the group hovered, so every button keeps
  // showing its symbol.
  controls->buttonHoverChanged(false);  // moving to the next button
  EXPECT_TRUE(controls->isHoveringGroup());
  for (WindowControlButton* b : controls->buttons()) EXPECT_TRUE(b->showSymbol());
  controls->rowHoverChanged(true);
  // Leaving the whole row clears the group hover.
  controls->rowHoverChanged(false);
  EXPECT_FALSE(controls->isHoveringGroup());
  // Without an active window only the event is sent.
  QApplication::setActiveWindow(nullptr);
  // With no active window, close only sends its event and the window stays visible.
  controls->pressClose();
  EXPECT_TRUE(controller().isVisible());
  // With one, it is closed: hidden, and the policy restored.
  controller().window()->activateWindow();
  QApplication::setActiveWindow(controller().window());
  // With the window active, close hides it and restores the activation policy, and it also sends
  // the event.
  controls->pressClose();
  EXPECT_FALSE(controller().isVisible());
  EXPECT_EQ(policy.activationPolicy(), ActivationPolicy::Policy::accessory);
  const auto closed = eventsNamed("activity_window_close_pressed");
  // Both presses are reported, including the one that closed nothing.
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0].properties["surface"], "activity_window.window_controls");
  EXPECT_EQ(closed[0].properties["control"], "window_close");
}

TEST_F(ActivityWindow, SidebarRowSelectsOrClosesItsSwipe) {
  showLoaded();
  SidebarListItem* mail = sidebar().rowFor(kMail);
  ASSERT_NE(mail, nullptr);
  mail->dragChanged(-100);
  mail->dragEnded(-100);
  // A tap on a swiped-open row only closes the swipe. It neither selects the row nor sends a
  // selection event.
  mail->handleTap();
  EXPECT_FALSE(mail->swipe().isSwipedOpen());
  EXPECT_EQ(view().state().selectedAppId(), kEditor) << "closing is not selecting";
  EXPECT_TRUE(eventsNamed("activity_window_sidebar_app_selected").empty());
  // The swipe is now closed, so this tap selects Mail and reports it.
  mail->handleTap();
  EXPECT_EQ(view().state().selectedAppId(), kMail);
  const auto selected = eventsNamed("activity_window_sidebar_app_selected");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].properties["targetBundleId"], kMail);
  EXPECT_EQ(selected[0].properties["control"], "app_row_select");
}

// A rewrite longer than a row wraps onto several lines; its row grows to hold them all, so it never
// runs into the next one.
TEST_F(ActivityWindow, LongRewriteWrapsAndItsRowHoldsEveryLine) {
  const QString sentence = QStringLiteral("Hi team, just following up on the notes from yesterday's meeting. ");
  // One sentence repeated five times makes a single paragraph with no newline, so it is one diff
  // line that can only grow by wrapping.
  const QString original = sentence.repeated(5);
  QString rewritten = original;
  // QString::replace changes every "Hi team", so the diff has five changes in the one line.
  rewritten.replace(QStringLiteral("Hi team"), QStringLiteral("Hello team"));
  const int64_t longId = add(kEditor, original, rewritten, at(2026, 3, 3, 11, 0));
  controller().window()->setPalette(TestPalettes::light());
  showLoaded();
  view().state().select(kEditor);
  QApplication::processEvents();
  PolishActivityRow* row = rowOf(longId);
  ASSERT_NE(row, nullptr);
  const QList<ActivityDiffLineView*> lines = row->findChildren<ActivityDiffLineView*>();
  ASSERT_EQ(lines.size(), 1);
  ActivityDiffLineView* line = lines.first();
  // The height of one line of text in the line's font is the unit for checking that the text
  // wrapped.
  const int oneLine = QFontMetrics(line->font()).height();
  EXPECT_GT(line->height(), 3 * oneLine) << "the text wraps onto several lines";
  // The line's height must match heightForWidth at its real width, or the wrapped text would be
  // clipped or padded.
  EXPECT_EQ(line->height(), line->heightForWidth(line->width()));
  const QRect lineInPage(line->mapTo(&page(), QPoint(0, 0)), line->size());
  const QRect rowInPage(row->mapTo(&page(), QPoint(0, 0)), row->size());
  EXPECT_TRUE(rowInPage.contains(lineInPage)) << "row " << rowInPage.height() << " line " << lineInPage.height();
  // The liked rewrite is the next older editor row, so it sits right below the long row and must
  // not overlap it.
  PolishActivityRow* next = rowOf(liked);
  ASSERT_NE(next, nullptr);
  EXPECT_GE(next->mapTo(&page(), QPoint(0, 0)).y(), rowInPage.bottom());
  picture("activity-long-rewrite-light");
}

TEST_F(ActivityWindow, Pictures) {
  // Each pass sets one palette and saves the same sequence of states, which gives matching light
  // and dark pictures.
  for (const auto& [palette, look] :
       {std::pair{TestPalettes::light(), QString("light")}, std::pair{TestPalettes::dark(), QString("dark")}}) {
    controller().window()->setPalette(palette);
    showLoaded();
    view().state().select(kEditor);
    QApplication::processEvents();
    ASSERT_NE(page().contentList(), nullptr);
    EXPECT_EQ(page().contentList()->dayHeadings().size(), 3);
    picture("activity-day-groups-" + look);

    PolishActivityRow* row = rowOf(deletedLine);
    row->setHovering(true);
    row->copyButton()->setHoveringForTesting(true);
    EXPECT_TRUE(row->copyButton()->isVisibleTo(row)) << "a hovered row shows its actions";
    picture("activity-hovered-row-" + look);
    const int linesShown = row->visibleLineCount();
    row->toggleShowRemoved();
    // Hiding removed lines must shrink the row with the deleted line.
    EXPECT_LT(row->visibleLineCount(), linesShown) << "the removed line is still shown";
    picture("activity-removed-hidden-" + look);
    // The row is looked up again, and removed lines are shown again, so the next pass starts from
    // the same state.
    rowOf(deletedLine)->toggleShowRemoved();

    view().state().select("org.example.Paint");
    sidebar().toggleOtherApps();
    SidebarListItem* mail = sidebar().rowFor(kMail);
    mail->dragChanged(-80);
    mail->dragEnded(-80);
    // The wait covers the swipe animation plus a 50 ms margin, so the picture shows the row fully
    // open.
    QTest::qWait(SidebarListItem::kSwipeAnimationMs + 50);
    picture("activity-empty-other-apps-swiped-" + look);
    sidebar().toggleOtherApps();

    sidebar().togglePrivacyInfo();
    ActivitySidebarPrivacyPopover* popover = sidebar().header()->popover();
    // The popover is given the palette directly before its own picture, since it is saved as a
    // separate widget.
    popover->setPalette(palette);
    EXPECT_FALSE(Screenshots::save(*popover, "activity-privacy-popover-" + look).isEmpty());
    sidebar().togglePrivacyInfo();
  }
}

}  // namespace
}  // namespace zq
