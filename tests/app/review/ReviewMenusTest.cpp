/*
 * Runs the review window with its two writing menus, professional writing style and traits, and
 * the segment panel, on fake screens, panels, input monitor and pasteboard with a virtual
 * scheduler. The fixture keeps the data those menus read and write as plain members (trait
 * catalogue, professions, stored profession, saved traits), records usage event names and feedback
 * notifications, and counts refreshes through the model's callback. Tests open the window, press
 * action bar buttons, let the scheduler and event loop settle, then reach the open panel's content
 * through menuIn to check placement, labels, refreshes, events and how panels close.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "app/actionmenu/FeedbackCategory.h"
#include "app/actionmenu/TraitStateModel.h"
#include "app/actionmenu/submenus/MenuRow.h"
#include "app/actionmenu/submenus/ProfessionalWritingStyleSubmenu.h"
#include "app/actionmenu/submenus/SubmenuChrome.h"
#include "app/actionmenu/submenus/SubmenuPanel.h"
#include "app/actionmenu/submenus/TraitsSubmenu.h"
#include "app/diff/DiffEngine.h"
#include "app/review/DiffLinesView.h"
#include "app/review/DiffOverlayControllers.h"
#include "app/review/DiffOverlayView.h"
#include "app/review/DiffSegmentActionMenu.h"
#include "app/review/ReviewActionBar.h"
#include "app/review/ReviewMenuPanels.h"
#include "app/ui/StyledButton.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/Screenshots.h"

namespace zq {
namespace {

using platform::Millis;

// The review window with its two writing menus and the segment panel, on fakes and virtual time.
class ReviewMenusTest : public ::testing::Test {
 protected:
  ReviewMenusTest() {
    // The second rectangle is the visible frame, 40 short of the screen; panel room below a button
    // is measured against its bottom at 1160.
    screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1600, 1200), QRect(0, 0, 1600, 1160));
    for (const char* id : {"clear", "natural", "concise", "friendly", "detailed", "simple"}) {
      QString label = QString::fromLatin1(id);
      // Labels are the ids with a capital first letter, so "clear" reads "Clear" with the
      // description "Write clear.".
      label[0] = label[0].toUpper();
      catalogue.push_back({id, label, QStringLiteral("Write %1.").arg(id), false});
    }
    // Only legal has a description; legal is also the stored profession at start.
    professions = {{"general", "General", std::nullopt},
                   {"legal", "Legal", QStringLiteral("Courts and contracts.")},
                   {"medical", "Medical", std::nullopt},
                   {"academic", "Academic", std::nullopt}};
    // Records each OpenSendFeedback notification's category, or nullopt when its object holds no
    // FeedbackCategory.
    feedbackObserver = platform.notifications.addObserver("OpenSendFeedback", [this](const platform::Notification& n) {
      const auto* category = std::any_cast<FeedbackCategory>(&n.object);
      feedback.push_back(category ? std::optional<FeedbackCategory>(*category) : std::nullopt);
    });
  }

  TraitStateSources sources() {
    TraitStateSources s;
    s.desiredTraitIDs = [] { return std::set<QString>{"natural", "friendly"}; };
    // Reads storedProfession on every call, so a test can change it and the trait model sees it on
    // its next read; nothing stored reads as general.
    s.selectedProfessionID = [this] { return storedProfession.value_or(QStringLiteral("general")); };
    s.activeBundleID = [] { return std::optional<QString>(QStringLiteral("org.example.Editor")); };
    s.resolvedBundleID = [] { return std::optional<QString>(QStringLiteral("org.example.Editor")); };
    s.bundleDisplayName = [](const QString&) { return QStringLiteral("Editor"); };
    return s;
  }
  SubmenuStores stores() {
    SubmenuStores s;
    s.orderedTraits = [this] { return catalogue; };
    // Records only the ids; the flag is ignored.
    s.saveDesiredWritingTraitIDs = [this](const std::set<QString>& ids, bool) { savedTraits = ids; };
    s.cacheTraitStatesForActiveBundle = [] {};
    s.professions = [this] { return professions; };
    // Falls back to general for an absent or unknown id.
    s.normalizedProfessionID = [this](const std::optional<QString>& id) {
      for (const auto& p : professions) {
        if (p.id == id.value_or(QString())) return p.id;
      }
      return QStringLiteral("general");
    };
    s.selectProfession = [this](const QString& id, bool) { storedProfession = id; };
    s.storedProfessionID = [this] { return storedProfession; };
    s.resolvedBundleID = [] { return std::optional<QString>(QStringLiteral("org.example.Editor")); };
    s.setProfession = [](const QString&, const QString&) {};
    return s;
  }
  DiffOverlayView::Services services() {
    DiffOverlayView::Services s;
    s.actions.scheduler = &platform.scheduler;
    s.actions.preferences = &platform.preferences;
    s.actions.pasteboard = &pasteboard;
    // Only event names are kept, in order, for the tests to compare.
    s.actions.events =
        UsageEventReporter([this](const QString& name, const QMap<QString, QString>&, const std::optional<QString>&,
                                  const std::optional<QString>&) { events << name; },
                           [] { return std::optional<QString>(QStringLiteral("org.example.Editor")); },
                           [](const QString&) { return QStringLiteral("Editor"); });
    s.traitState = &traitState;
    s.orderedTraits = [this] { return catalogue; };
    s.professionLabel = [this](const QString& id) {
      for (const auto& p : professions) {
        if (p.id == id) return p.label;
      }
      return QStringLiteral("General");
    };
    s.submenus = {&platform.scheduler, &screens, &panels, &monitor, nullptr};
    s.submenuStores = stores();
    s.notifications = &platform.notifications;
    return s;
  }

  void open() {
    // Every refresh the window asks of the model increments refreshes.
    model.setOnRefresh([this] { ++refreshes; });
    // Placed at 200, 100, shown, then grown to its size hint once laid out, never below 640 by
    // 300.
    view = std::make_unique<DiffOverlayView>(model, services());
    view->move(200, 100);
    view->resize(640, 420);
    view->show();
    QApplication::processEvents();
    view->resize(view->sizeHint().expandedTo(QSize(640, 300)));
    QApplication::processEvents();
  }
  ReviewActionBar& bar() { return *view->actionBar(); }
  DiffOverlayControllers& controllers() { return view->controllers(); }
  template <typename Menu>
  Menu* menuIn(SubmenuWindowController& controller) {
    if (!controller.window()) return nullptr;
    auto* chrome = qobject_cast<SubmenuChrome*>(controller.window()->content());
    return chrome ? qobject_cast<Menu*>(chrome->content()) : nullptr;
  }
  // Active is the look of a button whose panel is open; std::get throws if the button carries
  // another style alternative.
  static bool chevronUp(StyledButton* button) { return std::get<SubtleButtonStyle>(button->buttonStyle()).isActive; }
  static QRect globalRect(QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }
  // Runs scheduled work, lets Qt deliver the events it posted, then runs anything those events
  // scheduled.
  void settle() {
    platform.scheduler.runPending();
    QApplication::processEvents();
    platform.scheduler.runPending();
  }

  // The window and an open panel as a person sees them, over a plain desktop.
  void saveWithPanel(SubmenuWindowController& controller, const QString& name) {
    QWidget& panel = *controller.window();
    const QRect area = view->geometry().united(panel.geometry());
    // Twice the pixels at ratio 2, filled with a flat colour as the desktop; each window is then
    // drawn at its offset from the union's top-left.
    QImage image(area.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(96, 112, 136));
    QPainter painter(&image);
    static_cast<QWidget&>(*view).render(&painter, view->geometry().topLeft() - area.topLeft(), QRegion(),
                                        QWidget::DrawChildren);
    panel.render(&painter, panel.geometry().topLeft() - area.topLeft(), QRegion(), QWidget::DrawChildren);
    painter.end();
    EXPECT_FALSE(testsupport::Screenshots::save(image, name).isEmpty());
  }

  platform::testing::TestPlatform platform;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  platform::testing::FakeInputMonitor monitor;
  platform::testing::FakePasteboard pasteboard;
  std::vector<DesiredWritingTrait> catalogue;
  std::vector<DesiredWritingProfession> professions;
  std::optional<QString> storedProfession = QStringLiteral("legal");
  std::set<QString> savedTraits;
  // Built after the fakes and storedProfession, which its sources read.
  TraitStateModel traitState{sources(), platform.notifications};
  // Two lines, request 1, sequence 1, phase review, not loading.
  DiffOverlayViewModel model{
      "Review changes for Text Editor",
      std::nullopt,
      false,
      std::nullopt,
      DiffEngine::diffLines("The cat sat on the mat.\nSee you tomorow.", "The dog sat on the mat.\nSee you tomorrow."),
      false,
      1,
      "review",
      1};
  QStringList events;
  int refreshes = 0;
  std::vector<std::optional<FeedbackCategory>> feedback;
  platform::NotificationCenter::Token feedbackObserver;
  // Declared last so it is destroyed first, before the model, trait state and fakes it was built
  // with.
  std::unique_ptr<DiffOverlayView> view;
};

TEST_F(ReviewMenusTest, EachButtonOpensItsPanelBelowItselfAndASecondPressClosesIt) {
  open();
  // The label comes from storedProfession, legal at start.
  EXPECT_EQ(bar().writingStyleButton()->text(), "Legal") << "the stored style, read when the button appeared";
  StyledButton* style = bar().writingStyleButton();
  StyledButton* traits = bar().traitsButton();

  style->click();
  ASSERT_TRUE(controllers().professionalWritingStyle.isPresented());
  EXPECT_EQ(events, QStringList{"review_window_professional_writing_style_menu_pressed"});
  SubmenuPanel* panel = controllers().professionalWritingStyle.window();
  EXPECT_EQ(panel->parentWidget(), view.get()) << "a transient of the review window";
  // The panel's top-left is one pixel below the button's bottom-left in global coordinates.
  EXPECT_EQ(panel->geometry().topLeft(), globalRect(style).bottomLeft() + QPoint(0, 1));
  settle();
  EXPECT_EQ(panel->width(), ProfessionalWritingStyleSubmenu::kWidth);
  auto* styleMenu = menuIn<ProfessionalWritingStyleSubmenu>(controllers().professionalWritingStyle);
  ASSERT_TRUE(styleMenu);
  EXPECT_EQ(styleMenu->sessionOrderedProfessionIDs().front(), "legal") << "the selected style first";
  // The room between the button and the bottom of the visible frame bounds the rows.
  const double room = 1160 - (globalRect(style).bottom() + 1);
  ASSERT_TRUE(styleMenu->optionsMaxHeight());
  // For a button whose bottom() is 599, room is 1160 - 600 = 560; the menu's top and bottom chrome
  // and 10 more are taken off, never below 1.
  EXPECT_DOUBLE_EQ(*styleMenu->optionsMaxHeight(),
                   std::max(1.0, room - styleMenu->topChromeHeight() - styleMenu->bottomChromeHeight() - 10));
  // Only the button whose panel is open looks active.
  EXPECT_TRUE(chevronUp(style));
  EXPECT_FALSE(chevronUp(traits));
  saveWithPanel(controllers().professionalWritingStyle, "review-window-writing-style-panel");

  // The other button: one event, the first panel closes, the traits panel opens below its button.
  events.clear();
  traits->click();
  EXPECT_EQ(events, QStringList{"review_window_traits_menu_pressed"});
  EXPECT_FALSE(controllers().professionalWritingStyle.window());
  ASSERT_TRUE(controllers().traits.isPresented());
  settle();
  EXPECT_EQ(controllers().traits.window()->geometry().topLeft(), globalRect(traits).bottomLeft() + QPoint(0, 1));
  EXPECT_EQ(controllers().traits.window()->width(), TraitsSubmenu::kWidth);
  ASSERT_TRUE(menuIn<TraitsSubmenu>(controllers().traits));
  EXPECT_FALSE(chevronUp(style));
  EXPECT_TRUE(chevronUp(traits));
  saveWithPanel(controllers().traits, "review-window-traits-panel");

  // A press that reaches the open panel's button closes it without an event.
  events.clear();
  traits->click();
  EXPECT_FALSE(controllers().traits.window());
  EXPECT_TRUE(events.isEmpty());
  EXPECT_FALSE(chevronUp(traits));

  // Usually the panel's own monitor sees the press on its button first: swallowed, closed.
  traits->click();
  // pressLocal returns true when the press is swallowed, so the button's own click never runs and
  // the panel is closed from outside.
  const QPoint onButton = globalRect(traits).center();
  EXPECT_TRUE(monitor.pressLocal(view->windowHandle(), onButton));
  settle();
  EXPECT_FALSE(controllers().traits.window());
  EXPECT_FALSE(chevronUp(traits)) << "the look follows a panel closed from outside";

  // The window going away closes its panels.
  style->click();
  ASSERT_TRUE(controllers().professionalWritingStyle.isPresented());
  view->hide();
  EXPECT_FALSE(controllers().professionalWritingStyle.window());
}

TEST_F(ReviewMenusTest, PanelControlsRefreshCloseAndSuggest) {
  open();
  // Writing style: choosing a row renames the button at once; Save & Refresh reruns and closes.
  bar().writingStyleButton()->click();
  settle();
  auto* styleMenu = menuIn<ProfessionalWritingStyleSubmenu>(controllers().professionalWritingStyle);
  ASSERT_TRUE(styleMenu);
  // Choosing medical writes through to the trait state at once, and the button relabels before any
  // save.
  styleMenu->selectProfession(QStringLiteral("medical"));
  EXPECT_EQ(traitState.selectedProfessionID(), "medical");
  EXPECT_EQ(bar().writingStyleButton()->text(), "Medical");
  events.clear();
  // Save & Refresh reruns through the model, counted as the first refresh, logs its event and
  // closes the panel.
  styleMenu->saveButton()->click();
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(events.contains("review_window_professional_writing_style_refresh_pressed"));
  EXPECT_FALSE(controllers().professionalWritingStyle.window());

  // While applying: no refresh and no event of ours, and the panel still closes.
  model.setIsApplying(true);
  bar().writingStyleButton()->click();
  settle();
  events.clear();
  // refreshes stays at 1: the save while applying is dropped.
  menuIn<ProfessionalWritingStyleSubmenu>(controllers().professionalWritingStyle)->saveButton()->click();
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(events.contains("review_window_professional_writing_style_refresh_pressed"));
  EXPECT_FALSE(controllers().professionalWritingStyle.window());

  // Traits while applying: the refresh does nothing, the panel closes.
  bar().traitsButton()->click();
  settle();
  menuIn<TraitsSubmenu>(controllers().traits)->saveButton()->click();
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(controllers().traits.window());
  model.setIsApplying(false);

  // A trait toggled in the panel shows on the button at once; Save & Refresh reruns, no event of ours.
  bar().traitsButton()->click();
  settle();
  auto* traitsMenu = menuIn<TraitsSubmenu>(controllers().traits);
  // Unticking natural saves the remaining set right away, leaving friendly, and the summary
  // follows.
  traitsMenu->toggleTrait(QStringLiteral("natural"), false);
  EXPECT_EQ(savedTraits, std::set<QString>{"friendly"});
  EXPECT_EQ(bar().traitsButton()->text(), "Friendly");
  events.clear();
  traitsMenu->saveButton()->click();
  EXPECT_EQ(refreshes, 2);
  // No review_window_ event at all comes from the traits save.
  EXPECT_EQ(events.filter("review_window_").size(), 0);
  EXPECT_FALSE(controllers().traits.window());

  // Suggestions open the send-feedback window for a feature, with the panel closed.
  bar().traitsButton()->click();
  settle();
  // Each suggest row posts one OpenSendFeedback with the feature category.
  menuIn<TraitsSubmenu>(controllers().traits)->suggestRow()->activate();
  EXPECT_FALSE(controllers().traits.window());
  bar().writingStyleButton()->click();
  settle();
  menuIn<ProfessionalWritingStyleSubmenu>(controllers().professionalWritingStyle)->suggestRow()->activate();
  EXPECT_FALSE(controllers().professionalWritingStyle.window());
  // Two notifications, one from each panel.
  ASSERT_EQ(feedback.size(), 2u);
  EXPECT_EQ(feedback[0], FeedbackCategory::feature);
  EXPECT_EQ(feedback[1], FeedbackCategory::feature);
}

TEST_F(ReviewMenusTest, TheStoredStyleIsReadAgainEachTimeTheWindowShows) {
  open();
  EXPECT_EQ(traitState.selectedProfessionID(), "legal");
  view->hide();
  // Changed while hidden; showing again reads it.
  storedProfession = QStringLiteral("academic");
  view->show();
  EXPECT_EQ(traitState.selectedProfessionID(), "academic");
  EXPECT_EQ(bar().writingStyleButton()->text(), "Academic");
  // Cleared, so sources() falls back to general on the next show.
  storedProfession.reset();
  view->hide();
  view->show();
  EXPECT_EQ(traitState.selectedProfessionID(), "general") << "nothing stored reads as the general style";
}

// Each submenu reads the stored style when it appears and sets the window's selection with it, so
// the action bar's label follows.
TEST_F(ReviewMenusTest, SubmenusSetTheSharedStyleTheyReadOnAppear) {
  open();
  ASSERT_EQ(traitState.selectedProfessionID(), "legal");
  storedProfession = QStringLiteral("medical");  // stored while the window was up, not yet announced
  bar().writingStyleButton()->click();
  settle();
  ASSERT_TRUE(controllers().professionalWritingStyle.window());
  // Opening the style panel read medical and set it on the shared trait state, so the button
  // followed.
  EXPECT_EQ(traitState.selectedProfessionID(), "medical");
  EXPECT_EQ(bar().writingStyleButton()->text(), "Medical");
  // A second press closes the style panel before the traits panel is tried.
  bar().writingStyleButton()->click();
  settle();

  // The traits panel, too, reads the stored style when it appears.
  storedProfession = QStringLiteral("academic");
  bar().traitsButton()->click();
  settle();
  ASSERT_TRUE(controllers().traits.window());
  EXPECT_EQ(traitState.selectedProfessionID(), "academic");
  EXPECT_EQ(bar().writingStyleButton()->text(), "Academic");
}

// The professions catalogue refreshed from the backend while the writing-style submenu is open:
// the new profession is listed after the session's order and the panel refits to it.
TEST_F(ReviewMenusTest, TheOpenWritingStyleMenuFollowsACatalogueRefresh) {
  open();
  bar().writingStyleButton()->click();
  settle();
  auto* menu = menuIn<ProfessionalWritingStyleSubmenu>(controllers().professionalWritingStyle);
  ASSERT_TRUE(menu);
  // Row count and height taken before the catalogue grows.
  const int rowsBefore = static_cast<int>(menu->rows().size());
  const int heightBefore = controllers().professionalWritingStyle.window()->height();

  // The fixture's stores read professions on each call, so the next read sees the new entry.
  professions.push_back({"creative", "Creative", std::nullopt});
  // What the store posts after a refresh, on a later turn of the main queue.
  platform.notifications.postOnMain(QStringLiteral("ProfessionStateDidChange"));
  // postOnMain delivers on a later turn, so settling is needed before the menu can react.
  settle();
  // Looked up again rather than reusing the pointer taken before the refresh.
  menu = menuIn<ProfessionalWritingStyleSubmenu>(controllers().professionalWritingStyle);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->rows().size(), rowsBefore + 1);
  EXPECT_EQ(menu->rows().last()->objectName(), "creative");
  EXPECT_GT(controllers().professionalWritingStyle.window()->height(), heightBefore) << "the panel did not refit";
  saveWithPanel(controllers().professionalWritingStyle, "review-writing-style-after-catalogue-refresh");
}

TEST_F(ReviewMenusTest, TheSegmentPanelWaitsNineTriesForItsPiece) {
  open();
  const DiffSegmentItem added = model.lines()[0].items[2];
  ASSERT_TRUE(added.segment.isAdded());

  // A piece with no view yet (its row is not built): looked for every 0.03 s, nine times in all.
  DiffSegmentItem unseen = added;
  // A fresh id matches no drawn piece, so the panel can only wait for it.
  unseen.id = QUuid::createUuid();
  view->showSegmentMenu(unseen, 0);
  // 240 ms covers a try at once and eight more 30 ms apart; nothing stays scheduled after the
  // ninth fails.
  platform.scheduler.advance(Millis(240));
  EXPECT_FALSE(view->segmentMenu());
  EXPECT_EQ(platform.scheduler.pendingCount(), 0u) << "the ninth try gave up";

  // In time: the piece appears during the tries and its panel opens below it.
  QList<DiffLine> lines = model.lines();
  // The known piece already has a view, so the panel opens without a wait and is then closed.
  view->showSegmentMenu(lines[0].items[2], 0);
  ASSERT_TRUE(view->segmentMenu()) << "a piece already drawn opens at once";
  view->dismissSegmentMenu();
  // The copy takes the unseen id, but the model is not given it yet.
  lines[0].items[2].id = unseen.id;
  view->showSegmentMenu(unseen, 0);
  // After 90 ms the tries at 0, 30, 60 and 90 have failed; the new lines are then set and laid
  // out, so the try at 120 finds the piece.
  platform.scheduler.advance(Millis(90));
  model.setLines(lines);
  QApplication::processEvents();
  platform.scheduler.advance(Millis(30));
  ASSERT_TRUE(view->segmentMenu());
  EXPECT_EQ(view->activeSegmentId(), unseen.id);
  DiffSegmentView* anchor = view->diffLines()->segmentView(unseen.id);
  // The panel sits one pixel below the piece it found.
  EXPECT_EQ(controllers().segmentMenu.window()->geometry().topLeft(), globalRect(anchor).bottomLeft() + QPoint(0, 1));

  // A press elsewhere closes it and clears the active piece through the dismiss handler.
  EXPECT_FALSE(monitor.pressLocal(view->windowHandle(), QPointF(210, 110)));
  settle();
  EXPECT_FALSE(view->segmentMenu());
  EXPECT_FALSE(view->activeSegmentId());
  EXPECT_FALSE(view->diffLines()->activeSegmentId());
}

}  // namespace
}  // namespace zq
