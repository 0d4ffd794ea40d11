/*
 * Runs guided tooltip tours on a started AppDelegate with fake services and checks their timing,
 * anchors and side effects. Runner records the chosen notifications, each with its submenu
 * destination and the virtual time since the tour was requested. It can also register widget
 * anchors in windows of their own. The table test gives each tour a fresh Runner and follows one
 * timeline per tour: preparation notices, the chain start at phase2At, and the first tooltip 350
 * ms later. Other tests cover stepping, superseding, an empty list, a deleted delegate, onboarding
 * step changes and the order in which the fallback anchor is chosen.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/actionmenu/ActionMenuSubmenuDestination.h"
#include "app/tooltips/TooltipButton.h"
#include "app/tooltips/TooltipNotificationNames.h"
#include "app/tooltips/TooltipPopoverView.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/support/Screenshots.h"

namespace zq::shelltest {
namespace {

using platform::Millis;
using Names = ActionMenuNotificationNames;

// A 1440×900 screen; the icon sits on its top edge, so a card placed under the icon points up with
// a bottom arrow edge.
const QRect kMainScreen(0, 0, 1440, 900);
const QRect kIconAtTop(1300, 0, 24, 24);

// A started delegate on fakes with the real tooltip manager offscreen, recording the notifications
// a tour posts with their objects and the virtual time they came at.
struct Runner {
  struct Post {
    QString name;
    QString object;
    qint64 at = 0;  // since the tour was asked for
    bool operator==(const Post&) const = default;
    friend void PrintTo(const Post& post, std::ostream* os) {
      *os << post.name.toStdString() << "(" << post.object.toStdString() << ")@" << post.at;
    }
  };
  // Scheduler time in ms when showTour last ran; it stays 0 when tests call showTooltipFlow
  // directly, so now() is then absolute.
  qint64 origin = 0;

  ShellFixture f;
  std::unique_ptr<AppDelegate> delegate;
  std::vector<Post> posts;
  // Tokens returned by addObserver, held for the Runner's lifetime.
  std::vector<platform::NotificationCenter::Token> tokens;
  // Widgets standing for anchors that live in other windows (menu rows, onboarding tiles).
  std::vector<std::unique_ptr<QWidget>> windows;

  // Called both by RunnerFixture::SetUp and by each per-row Runner in the table test; marking
  // onboarding as seen keeps startup from opening it.
  void setUp() {
    f.screens.addScreen(QStringLiteral("main"), kMainScreen);
    f.platform.preferences.setBool(AppDelegate::kHasSeenOnboardingKey, true);
  }

  // nullopt leaves the status item without geometry, which forces the fallback anchor. Startup
  // runs inside a capture with 200 ms advanced, so its output and posts are done before observers
  // and captures begin. The seen key is then reset, so a postOnboarding tour can mark it again.
  void start(std::optional<QRect> iconGeometry) {
    f.statusItem.geometry = iconGeometry;
    delegate = std::make_unique<AppDelegate>(f.services());
    {
      StdoutCapture quiet;
      delegate->performStartup();
      f.platform.scheduler.advance(Millis(200));
    }
    f.platform.preferences.setBool(AppDelegate::kHasSeenPostOnboardingTooltipKey, false);
    for (const QString& name :
         {Names::kActionMenuDismissAllSubmenus, Names::kActionMenuOpenSubmenu,
          Names::kDesiredTraitsTooltipChainDidStart, Names::kDesiredTraitsTooltipChainDidFinish,
          TooltipNotificationNames::kPracticeOverlayWillShow, TooltipNotificationNames::kPracticeOverlayDidHide}) {
      tokens.push_back(f.platform.notifications.addObserver(name, [this, name](const platform::Notification& note) {
        QString object;
        // The pointer form of any_cast yields null for any other object type, which leaves object
        // empty. For example, a dismiss carrying the traits destination is recorded as {dismiss,
        // "traits", t}.
        if (const auto* destination = std::any_cast<ActionMenuSubmenuDestination>(&note.object)) {
          object =
              *destination == ActionMenuSubmenuDestination::traits ? QStringLiteral("traits") : QStringLiteral("other");
        }
        posts.push_back({name, object, now()});
      }));
    }
  }

  qint64 now() const { return f.platform.scheduler.now().count() - origin; }
  void showTour(std::vector<TooltipFlow> flows) {
    origin = f.platform.scheduler.now().count();
    delegate->showTooltipFlow(flows);
  }

  // A visible window holding a widget registered for `id`; answers that window.
  QWidget* registerWidgetAnchor(TooltipAnchorID id, const QRect& geometry) {
    auto window = std::make_unique<QWidget>();
    window->setGeometry(geometry);
    auto* row = new QWidget(window.get());
    row->setGeometry(10, 10, 120, 24);
    window->show();
    delegate->tooltipAnchors().registerAnchor(id, row);
    windows.push_back(std::move(window));
    return windows.back().get();
  }

  // Time of the first PracticeOverlayWillShow post, or nullopt if no tooltip has been shown yet.
  std::optional<qint64> firstShownAt() const {
    for (const Post& post : posts) {
      if (post.name == TooltipNotificationNames::kPracticeOverlayWillShow) return post.at;
    }
    return std::nullopt;
  }
  std::vector<Post> postsNamed(const QString& name) const {
    std::vector<Post> out;
    for (const Post& post : posts) {
      if (post.name == name) out.push_back(post);
    }
    return out;
  }
  // Empty when no chain is active.
  QString activeChainName() const {
    const auto id = delegate->tooltipChainManager().activeChainID();
    return id ? delegate->tooltipChainManager().chainNames().value(*id) : QString();
  }
};

// Mixing Runner into the gtest fixture lets TEST_F bodies use its members directly.
struct RunnerFixture : ::testing::Test, Runner {
  void SetUp() override { setUp(); }
};

TEST_F(RunnerFixture, EachTourPreparesTheScreenAndStartsItsChain) {
  // statusItem means the tooltip window has no attached parent; attachedWindow means it attaches
  // to the window returned by registerWidgetAnchor.
  enum class Anchor { statusItem, window, attachedWindow };
  struct Row {
    TooltipFlow flow;
    bool iconGeometry;
    std::optional<TooltipAnchorID> widgetAnchor;  // registered as a row in a window of its own
    bool otherWindowOpen;                         // a plain window of ours is on screen
    std::vector<Post> preparation;                // without the tooltip's own notices
    bool opensOnboardingAtStep5;
    QString name;
    // Virtual ms after the request at which the chain starts; the first tooltip is expected at
    // phase2At + 350.
    qint64 phase2At;
    TooltipArrowEdge arrowEdge;
    int steps;
    Anchor attachedTo;
    bool marksPostOnboardingSeen;
    QString screenshot;
  };
  const QString dismiss = Names::kActionMenuDismissAllSubmenus;
  // For traits, the preparation dismisses submenus toward traits at 0, opens the traits submenu at
  // 100, and starts the chain at 300, so the card shows at 650. Onboarding step 5 starts at 600,
  // shows at 950, and has no screenshot.
  const Row rows[] = {
      {TooltipFlow::postOnboarding,
       true,
       std::nullopt,
       false,
       {{dismiss, "", 0}},
       false,
       "Post-Onboarding Flow",
       100,
       TooltipArrowEdge::bottom,
       1,
       Anchor::statusItem,
       true,
       "tour-runner-post-onboarding"},
      // No icon geometry: the substitute is our window on screen (card under it: upper half).
      {TooltipFlow::postOnboarding,
       false,
       std::nullopt,
       true,
       {{dismiss, "", 0}},
       false,
       "Post-Onboarding Flow",
       100,
       TooltipArrowEdge::bottom,
       1,
       Anchor::statusItem,
       true,
       "tour-runner-post-onboarding-substitute"},
      {TooltipFlow::actionMenu,
       true,
       TooltipAnchorID::nextRewriteButton,
       false,
       {{dismiss, "", 0}},
       false,
       "ActionMenu Flow",
       100,
       TooltipArrowEdge::trailing,
       8,
       Anchor::statusItem,
       false,
       "tour-runner-action-menu"},
      {TooltipFlow::onboardingStep5,
       true,
       TooltipAnchorID::onboardingStep5Tile,
       false,
       {{dismiss, "", 0}},
       true,
       "Onboarding Step 5 Flow",
       600,
       TooltipArrowEdge::trailing,
       1,
       Anchor::statusItem,
       false,
       ""},
      {TooltipFlow::desiredWritingTraits,
       true,
       TooltipAnchorID::traitClear,
       false,
       {{dismiss, "traits", 0},
        {Names::kActionMenuOpenSubmenu, "traits", 100},
        {Names::kDesiredTraitsTooltipChainDidStart, "", 300}},
       false,
       "Desired Writing Traits Flow",
       300,
       TooltipArrowEdge::trailing,
       9,
       Anchor::attachedWindow,
       false,
       "tour-runner-traits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString() + (row.iconGeometry ? " with icon geometry" : " without icon geometry"));
    // A fresh Runner per row keeps delegates, posts, preferences and captures from leaking between
    // tours.
    Runner t;
    t.setUp();
    t.start(row.iconGeometry ? std::optional<QRect>(kIconAtTop) : std::nullopt);
    QWidget* anchorWindow =
        row.widgetAnchor ? t.registerWidgetAnchor(*row.widgetAnchor, QRect(200, 200, 300, 200)) : nullptr;
    std::unique_ptr<QWidget> otherWindow;
    if (row.otherWindowOpen) {
      otherWindow = std::make_unique<QWidget>();
      otherWindow->setGeometry(400, 300, 400, 300);
      otherWindow->show();
    }
    const int onboardingShowsBefore = t.f.onboarding->showCount;

    StdoutCapture out;
    t.showTour({row.flow});
    // Splitting the advance brackets each moment exactly. For postOnboarding that is 99 ms (no
    // chain), 100 ms (chain named), 449 ms (no tooltip) and 450 ms (tooltip shown).
    t.f.platform.scheduler.advance(Millis(row.phase2At - 1));
    const bool chainBeforePhase2 = t.delegate->tooltipChainManager().activeChainID().has_value();
    t.f.platform.scheduler.advance(Millis(1));
    const QString chainName = t.activeChainName();
    t.f.platform.scheduler.advance(Millis(349));
    const bool shownEarly = t.firstShownAt().has_value();
    t.f.platform.scheduler.advance(Millis(1));
    // Read before asserting: a failure's own text would land in the capture.
    const QStringList lines = out.lines();
    EXPECT_FALSE(chainBeforePhase2) << "no chain before the preparation ends";
    EXPECT_EQ(chainName, row.name);
    EXPECT_FALSE(shownEarly) << "the first tooltip waits 0.35 s";

    std::vector<Post> preparation;
    for (const Post& post : t.posts) {
      // Removes the tooltip's own show and hide notices, so only the preparation is compared with
      // the row.
      if (!post.name.startsWith(QStringLiteral("PracticeOverlay"))) preparation.push_back(post);
    }
    EXPECT_EQ(preparation, row.preparation);
    EXPECT_EQ(t.f.onboarding->showCount - onboardingShowsBefore, row.opensOnboardingAtStep5 ? 1 : 0);
    if (row.opensOnboardingAtStep5) {
      EXPECT_EQ(t.f.onboarding->currentStepValue, 5);
    }
    ASSERT_TRUE(t.firstShownAt());
    // The first tooltip must come exactly 350 ms after the chain start, not merely some time after
    // it.
    EXPECT_EQ(*t.firstShownAt(), row.phase2At + 350);

    TooltipManager& tooltips = t.delegate->tooltipManager();
    ASSERT_TRUE(tooltips.isPresented());
    EXPECT_EQ(tooltips.currentArrowEdge(), row.arrowEdge);
    const TooltipContent& shown = tooltips.popoverView()->content();
    EXPECT_EQ(shown.totalGlobalSteps, row.steps);
    EXPECT_EQ(shown.hasNextStep, row.steps > 1);
    EXPECT_FALSE(shown.hasPreviousStep);
    // Only the traits tour attaches the tooltip to the anchor's window; every other tour expects
    // no parent.
    EXPECT_EQ(tooltips.tooltipWindow()->attachedParent(),
              row.attachedTo == Anchor::attachedWindow ? anchorWindow : nullptr);
    EXPECT_EQ(t.f.platform.preferences.boolValue(AppDelegate::kHasSeenPostOnboardingTooltipKey).value_or(false),
              row.marksPostOnboardingSeen);
    // The first captured line names the tour, using the same chain name that was checked above.
    EXPECT_EQ(lines.value(0), "[ZQ-Mac][Action] Show " + row.name + " Tooltips invoked");
    EXPECT_EQ(lines.contains("[ZQ-Mac][Tooltip] Post-Onboarding tooltip shown; marking as seen."),
              row.marksPostOnboardingSeen);
    // The fallback log appears exactly when the row has no icon geometry.
    EXPECT_EQ(lines.contains("[ZQ-Mac][TooltipChain] Using fallback anchor at index 0."), !row.iconGeometry);
    // Rows with an empty screenshot name are not saved.
    if (!row.screenshot.isEmpty()) testsupport::Screenshots::save(*tooltips.tooltipWindow(), row.screenshot);
  }
}

TEST_F(RunnerFixture, TheActionMenuTourWalksEightLinkedSteps) {
  start(kIconAtTop);
  const std::vector<TooltipAnchorID> ids = {
      TooltipAnchorID::nextRewriteButton,      TooltipAnchorID::fastPolishButton,
      TooltipAnchorID::undoRewriteButton,      TooltipAnchorID::professionalWritingStyleMenuHeader,
      TooltipAnchorID::traitsMenuHeader,       TooltipAnchorID::shareMenuHeader,
      TooltipAnchorID::sendFeedbackMenuHeader, TooltipAnchorID::seeMoreMenuHeader};
  // Eight anchors stacked 60 px apart, one window each, so every step has a widget to point at.
  for (size_t i = 0; i < ids.size(); ++i) registerWidgetAnchor(ids[i], QRect(100, 100 + int(i) * 60, 300, 50));
  StdoutCapture quiet;
  delegate->showTooltipFlow({TooltipFlow::actionMenu});
  // 450 ms is the 100 ms chain start plus the 350 ms delay before the first card.
  f.platform.scheduler.advance(Millis(450));
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    TooltipPopoverView* card = delegate->tooltipManager().popoverView();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->content().globalStepIndex, step);
    EXPECT_EQ(card->content().hasNextStep, step < 7);
    EXPECT_EQ(card->content().hasPreviousStep, step > 0);
    // The last card has no next step, so it is checked but not clicked. Each click is followed by
    // the delegate's step delay before the next card is read.
    if (step < 7) {
      card->primaryButton()->click();
      f.platform.scheduler.advance(Millis(AppDelegate::kTooltipFlowStepDelay.count()));
    }
  }
}

TEST_F(RunnerFixture, TheTraitsTourFinishesOnCompletionAndWhenANewerTourSupersedesIt) {
  start(kIconAtTop);
  registerWidgetAnchor(TooltipAnchorID::traitClear, QRect(200, 200, 300, 200));
  StdoutCapture quiet;
  delegate->showTooltipFlow({TooltipFlow::desiredWritingTraits});
  f.platform.scheduler.advance(Millis(650));
  ASSERT_TRUE(delegate->tooltipManager().isPresented());
  EXPECT_TRUE(postsNamed(Names::kDesiredTraitsTooltipChainDidFinish).empty());
  // The person closes the card: the chain ends and says so.
  delegate->tooltipManager().dismiss();
  EXPECT_EQ(postsNamed(Names::kDesiredTraitsTooltipChainDidFinish).size(), 1u);

  delegate->showTooltipFlow({TooltipFlow::desiredWritingTraits});
  f.platform.scheduler.advance(Millis(650));
  ASSERT_EQ(postsNamed(Names::kDesiredTraitsTooltipChainDidStart).size(), 2u);
  // Clearing the posts leaves only the finish caused by the newer tour to be counted.
  posts.clear();
  delegate->showTooltipFlow({TooltipFlow::postOnboarding});
  f.platform.scheduler.advance(Millis(100));
  const auto finished = postsNamed(Names::kDesiredTraitsTooltipChainDidFinish);
  ASSERT_EQ(finished.size(), 1u) << "superseded at the newer tour's chain start";
  // origin is 0 here, so now() is absolute. The finish came at the end of the 100 ms advance, when
  // the newer tour's chain started.
  EXPECT_EQ(finished[0].at, now());
  EXPECT_EQ(activeChainName(), "Post-Onboarding Flow");
}

TEST_F(RunnerFixture, ASupersededPostOnboardingTourNeverMarksItselfSeen) {
  start(kIconAtTop);
  registerWidgetAnchor(TooltipAnchorID::nextRewriteButton, QRect(200, 200, 300, 200));
  StdoutCapture out;
  delegate->showTooltipFlow({TooltipFlow::postOnboarding});
  f.platform.scheduler.advance(Millis(200));
  // At 200 ms the postOnboarding chain has started, but its tooltip (due at 450 ms) has not shown.
  // Since marking happens only when it is shown, the key stays false.
  delegate->showTooltipFlow({TooltipFlow::actionMenu});
  f.platform.scheduler.advance(Millis(1000));
  const QStringList lines = out.lines();
  EXPECT_TRUE(delegate->tooltipManager().isPresented());
  EXPECT_EQ(activeChainName(), "ActionMenu Flow");
  EXPECT_FALSE(f.platform.preferences.boolValue(AppDelegate::kHasSeenPostOnboardingTooltipKey).value_or(false));
  EXPECT_FALSE(lines.contains("[ZQ-Mac][Tooltip] Post-Onboarding tooltip shown; marking as seen."));
}

TEST_F(RunnerFixture, AnEmptyListDoesNothingAndAGoneDelegateStopsTheTour) {
  start(kIconAtTop);
  {
    StdoutCapture out;
    // An empty flow list logs nothing and posts nothing, even after a full second.
    delegate->showTooltipFlow({});
    f.platform.scheduler.advance(Millis(1000));
    const QStringList lines = out.lines();
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(posts.empty());
  }
  StdoutCapture quiet;
  delegate->showTooltipFlow({TooltipFlow::onboardingStep5});
  const int shows = f.onboarding->showCount;
  // The copy taken before the reset keeps access to the fake onboarding after the delegate is
  // destroyed.
  auto onboarding = f.onboarding;
  delegate.reset();
  f.platform.scheduler.advance(Millis(1000));
  // The onboarding step-5 tour would open onboarding at 600 ms; with the delegate gone, no show
  // happens.
  EXPECT_EQ(onboarding->showCount, shows) << "nothing after the first wait";
}

TEST_F(RunnerFixture, AStepChangeClosesTheTooltipAndTheNextTourStillShows) {
  start(kIconAtTop);
  StdoutCapture out;
  delegate->showTooltipFlow({TooltipFlow::postOnboarding});
  f.platform.scheduler.advance(Millis(450));
  ASSERT_TRUE(delegate->tooltipManager().isPresented());

  // Without an integer step nothing changes.
  f.platform.notifications.post(AppDelegate::kOnboardingStepDidChange, {}, {{"step", "two"}});
  f.platform.scheduler.runPending();
  EXPECT_TRUE(delegate->tooltipManager().isPresented());
  EXPECT_TRUE(postsNamed(TooltipNotificationNames::kPracticeOverlayDidHide).empty());

  f.platform.notifications.post(AppDelegate::kOnboardingStepDidChange, {}, {{"step", 2}});
  f.platform.scheduler.runPending();
  // Read before asserting: a failure's own text would land in the capture.
  const QStringList lines = out.lines();
  // An integer step closes the tooltip window, posts one hide, cancels the chain and clears the
  // pending onboarding tooltip step.
  EXPECT_FALSE(delegate->tooltipManager().tooltipWindow());
  EXPECT_EQ(postsNamed(TooltipNotificationNames::kPracticeOverlayDidHide).size(), 1u);
  EXPECT_TRUE(lines.contains("[ZQ-Mac][TooltipChain] Tooltip dismissed at index 0, cancelling chain."));
  EXPECT_FALSE(delegate->pendingOnboardingTooltipStep());

  posts.clear();
  // A later tour still presents, so the step change did not leave the manager blocked.
  delegate->showTooltipFlow({TooltipFlow::postOnboarding});
  f.platform.scheduler.advance(Millis(450));
  EXPECT_TRUE(delegate->tooltipManager().isPresented()) << "the manager still shows tooltips";
  EXPECT_EQ(postsNamed(TooltipNotificationNames::kPracticeOverlayWillShow).size(), 1u);
}

// The substitute anchor, in its order.
TEST_F(RunnerFixture, TheFallbackAnchorPrefersTheIconThenOurWindowsButNeverATooltip) {
  start(std::nullopt);
  MenuHandler& handler = delegate->menuHandler();
  // With no icon geometry and no window on screen, there is nothing to anchor to.
  EXPECT_FALSE(handler.tooltipPresentationAnchor()) << "no geometry and no window";

  f.statusItem.geometry = kIconAtTop;
  auto anchor = handler.tooltipPresentationAnchor();
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->arrowEdge, TooltipArrowEdge::bottom);
  EXPECT_FALSE(anchor->anchor.window()) << "the icon is no widget of ours";
  // 876 + 24 reaches the 900 px bottom edge, so the card goes above the icon with a top arrow
  // edge.
  f.statusItem.geometry = QRect(1300, 876, 24, 24);
  anchor = handler.tooltipPresentationAnchor();
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->arrowEdge, TooltipArrowEdge::top) << "a panel at the bottom";

  f.statusItem.geometry.reset();
  // A guided tooltip on screen is no anchor.
  delegate->showTooltipFlow({TooltipFlow::postOnboarding});
  {
    StdoutCapture quiet;
    f.platform.scheduler.advance(Millis(450));
  }
  ASSERT_TRUE(delegate->tooltipManager().isPresented()) << "centred without any anchor";
  // The presented tooltip is centred without an anchor, and its own window is not taken as an
  // anchor.
  EXPECT_FALSE(handler.tooltipPresentationAnchor());

  QWidget window;
  window.setGeometry(300, 300, 200, 100);
  window.show();
  anchor = handler.tooltipPresentationAnchor();
  ASSERT_TRUE(anchor);
  // With no icon geometry, a plain window of ours on screen becomes the anchor, with a top arrow
  // edge.
  EXPECT_EQ(anchor->anchor.window(), &window);
  EXPECT_EQ(anchor->arrowEdge, TooltipArrowEdge::top);
}

}  // namespace
}  // namespace zq::shelltest
