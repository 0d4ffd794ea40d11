/*
 * Exercises the delegate's menu-bar reveal for its status item: the pointer is warped near the
 * panel's edge and then onto it, one line is printed, and a focus overlay follows on a later
 * scheduler turn. MouseholeFixture starts one delegate on a single 1440×900 screen the fake
 * pointer knows, while the table test builds a fresh fixture and delegate for each row. Anchors
 * are in the placement space, whose y runs up from the bottom, and moves are in Qt's space, so the
 * printed y mirrors the last move's y. Further tests cover failed warps, a missing anchor, the
 * anchor registry, onboarding close and the static request path.
 */
#include <gtest/gtest.h>

#include "tests/app/shell/ShellFixture.h"

namespace zq::shelltest {
namespace {

using platform::Millis;
using Move = platform::testing::FakePointer::Move;

// The fixture is declared before the delegate, so the delegate is destroyed first and never
// outlives the fakes its services point into.
struct MouseholeFixture : ::testing::Test {
  ShellFixture f;
  std::unique_ptr<AppDelegate> delegate;

  void SetUp() override {
    f.screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1440, 900));
    f.pointer.addScreen(QStringLiteral("main"));
    f.platform.preferences.setBool(AppDelegate::kHasSeenOnboardingKey, true);
    delegate = std::make_unique<AppDelegate>(f.services());
    // Startup's output goes into a capture that ends with SetUp, so each test's own capture starts
    // with only its own lines.
    StdoutCapture quiet;
    delegate->performStartup();
    // Virtual time is moved past startup so work it scheduled with a delay has run before any test
    // begins.
    f.platform.scheduler.advance(Millis(200));
  }

  platform::ScreenInfo screen(const QString& name) const {
    for (const platform::ScreenInfo& info : f.screens.screens()) {
      if (info.name == name) return info;
    }
    // A default ScreenInfo comes back when no screen has that name.
    return {};
  }
};

TEST_F(MouseholeFixture, TheRevealMovesThePointerNearThenOntoThePanelsEdge) {
  struct Row {
    const char* name;
    QRect screenTopLeft;  // the screen, in Qt's space
    QRectF anchor;        // the icon, in the placement space
    std::vector<Move> moves;
    const char* line;
  };
  // Traced from the rows: the top panel's anchor ends at 1300+24=1324, and 1324−56 gives x=1268.
  // The pointer goes to y=36, then y=1, and the printed y is 900−1=899. For the wide anchor,
  // −80+56=−24 is clamped to 2. A 30-high screen moves the near point to 30−2=28 and prints
  // 30−1=29. An anchor at placement y=0 sits at the bottom, so the moves are 900−36=864 and then
  // 899, printing y=1.
  const Row rows[] = {
      {"top panel",
       QRect(0, 0, 1440, 900),
       QRectF(1300, 876, 24, 24),
       {{"s", {1268, 36}}, {"s", {1268, 1}}},
       "[ZQ-Mac][Mousehole] Menu bar reveal sequence x=1268.0 y=899.0"},
      // Right edge minus 56 beyond the screen's right edge minus 2: from the left edge instead.
      {"near the right edge",
       QRect(0, 0, 1440, 900),
       QRectF(1480, 876, 24, 24),
       {{"s", {1536, 36}}, {"s", {1536, 1}}},
       "[ZQ-Mac][Mousehole] Menu bar reveal sequence x=1536.0 y=899.0"},
      // ...but never closer than 2 to the screen's left edge.
      {"wide anchor",
       QRect(0, 0, 1440, 900),
       QRectF(-80, 876, 1600, 24),
       {{"s", {2, 36}}, {"s", {2, 1}}},
       "[ZQ-Mac][Mousehole] Menu bar reveal sequence x=2.0 y=899.0"},
      {"screen lower than 38",
       QRect(0, 0, 800, 30),
       QRectF(700, 6, 24, 24),
       {{"s", {668, 28}}, {"s", {668, 1}}},
       "[ZQ-Mac][Mousehole] Menu bar reveal sequence x=668.0 y=29.0"},
      {"bottom panel",
       QRect(0, 0, 1440, 900),
       QRectF(1300, 0, 24, 24),
       {{"s", {1268, 864}}, {"s", {1268, 899}}},
       "[ZQ-Mac][Mousehole] Menu bar reveal sequence x=1268.0 y=1.0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own fixture and a delegate that never ran startup, so the pointer's move
    // list and the capture hold only this reveal.
    ShellFixture g;
    g.screens.addScreen(QStringLiteral("s"), row.screenTopLeft);
    g.pointer.addScreen(QStringLiteral("s"));
    AppDelegate d(g.services());
    StdoutCapture out;
    // The first screen is the only one, "s", which the pointer knows, so the warp succeeds and the
    // call reports true.
    EXPECT_TRUE(d.revealMenuBar(g.screens.screens().first(), row.anchor));
    EXPECT_EQ(g.pointer.moves(), QList<Move>(row.moves.begin(), row.moves.end()));
    EXPECT_EQ(out.lines(), QStringList{row.line});
  }
}

TEST_F(MouseholeFixture, AFailedWarpStopsTheRevealButTheFocusStillComesTwoTurnsLater) {
  // The tray's icon on a screen the pointer does not know (gone since): code 1000.
  f.screens.addScreen(QStringLiteral("gone"), QRect(1440, 0, 1280, 800));
  // The tray rectangle's x of 2600 lies inside "gone" (1440 to 2720), so the anchor lands on a
  // screen that was never added to the pointer.
  f.anchor = StatusItemAnchor::fromTrayGeometry(QRect(2600, 0, 24, 24), f.screens);
  ASSERT_TRUE(f.anchor);
  ASSERT_EQ(f.anchor->screen.name, "gone");

  StdoutCapture out;
  delegate->showMouseholeEffect();
  EXPECT_EQ(out.lines(), (QStringList{"[ZQ-Mac][Mousehole] Pre-reveal warp failed code=1000",
                                      "[ZQ-Mac][Mousehole] Proceeding without menu bar reveal fallback"}));
  // The failed warp records no move, and the reveal stops there, with no second step.
  EXPECT_TRUE(f.pointer.moves().isEmpty());
  // A block queued right behind the request runs before the overlay: it is two turns away.
  size_t shownAfterOneTurn = 99;
  f.platform.scheduler.async([&] { shownAfterOneTurn = f.menuBarFocusShown.size(); });
  // One runPending runs the test's block first, seeing no overlay, and then the overlay queued
  // behind it.
  f.platform.scheduler.runPending();
  EXPECT_EQ(shownAfterOneTurn, 0u);
  ASSERT_EQ(f.menuBarFocusShown.size(), 1u);
  EXPECT_EQ(f.menuBarFocusShown[0].screen.name, "gone");
  // The y of 876 is 900−0−24, mirrored against the 900-high first screen rather than the 800-high
  // screen the icon sits on.
  EXPECT_EQ(f.menuBarFocusShown[0].rect, QRectF(2600, 876, 24, 24));
  EXPECT_EQ(f.menuBarFocusShown[0].duration, 3.0);

  // The server refusing the move: the line names its code, the overlay still comes.
  f.menuBarFocusShown.clear();
  // The anchor now lies on "main", which the pointer knows, so only the refusal set just below
  // makes the warp fail, with code 1001.
  f.anchor = StatusItemAnchor::fromTrayGeometry(QRect(1300, 0, 24, 24), f.screens);
  StdoutCapture second;
  f.pointer.failWith(platform::Pointer::kRefused);
  delegate->showMouseholeEffect();
  f.platform.scheduler.runPending();
  EXPECT_EQ(second.lines(), (QStringList{"[ZQ-Mac][Mousehole] Pre-reveal warp failed code=1001",
                                         "[ZQ-Mac][Mousehole] Proceeding without menu bar reveal fallback"}));
  EXPECT_EQ(f.menuBarFocusShown.size(), 1u);
}

TEST_F(MouseholeFixture, WithoutAnAnchorOnlyTheAbortLine) {
  StdoutCapture out;
  delegate->showMouseholeEffect();
  // Running the pending work proves that nothing was queued either: no overlay follows an abort.
  f.platform.scheduler.runPending();
  EXPECT_EQ(out.lines(),
            QStringList{"[ZQ-Mac][Mousehole] Abort reveal/spotlight: missing menu bar status item anchor"});
  EXPECT_TRUE(f.pointer.moves().isEmpty());
  EXPECT_TRUE(f.menuBarFocusShown.empty());
}

TEST_F(MouseholeFixture, TheRegisteredStatusItemAnchorStandsInForTheTray) {
  // The tray says nothing, but the status item's registry entry answers a rectangle.
  delegate->tooltipAnchors().registerRectProvider(TooltipAnchorID::menuBarStatusItem,
                                                  []() -> std::optional<QRect> { return QRect(1300, 0, 24, 24); });
  // f.anchor is still empty, so the rectangle comes from the registered provider. The Qt top of 0
  // becomes placement y 900−0−24=876 on "main".
  const std::optional<StatusItemAnchor> anchor = delegate->statusItemAnchor();
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->rect, QRectF(1300, 876, 24, 24));
  EXPECT_EQ(anchor->screen.name, "main");
  StdoutCapture out;
  delegate->showMouseholeEffect();
  f.platform.scheduler.runPending();
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac][Mousehole] Menu bar reveal sequence x=1268.0 y=899.0"});
  // These are the same two moves as the table's top-panel row, since the anchor is the same.
  EXPECT_EQ(f.pointer.moves(), (QList<Move>{{"main", {1268, 36}}, {"main", {1268, 1}}}));
  ASSERT_EQ(f.menuBarFocusShown.size(), 1u);
}

TEST_F(MouseholeFixture, OnboardingClosingShowsTheActivityWindowWithoutActivation) {
  // Closed by the person before: the same controller comes back, not activated.
  ActivityWindowControllerStandIn* controller = delegate->activityWindowController();
  ASSERT_TRUE(controller);
  // Ordering the window out stands for the person having closed it.
  controller->orderOut();
  const int shows = controller->showCount;
  f.platform.notifications.post(AppDelegate::kOnboardingDidClose);
  {
    StdoutCapture quiet;
    // The close notification is handled on a pending turn, so the show only happens here, and its
    // output is kept out of the test.
    f.platform.scheduler.runPending();
  }
  EXPECT_EQ(delegate->activityWindowController(), controller);
  EXPECT_EQ(controller->showCount, shows + 1);
  EXPECT_TRUE(controller->isVisible);
  EXPECT_FALSE(controller->lastShowActivated);

  // Never made before (onboarding ran at first launch): made now.
  ShellFixture g;
  // With no startup, this delegate has never shown the activity window, so the controller starts
  // out null.
  AppDelegate fresh(g.services());
  ASSERT_FALSE(fresh.activityWindowController());
  fresh.handleOnboardingClosed();
  ASSERT_TRUE(fresh.activityWindowController());
  EXPECT_FALSE(fresh.activityWindowController()->lastShowActivated);
}

TEST_F(MouseholeFixture, OnboardingsRequestsReachOnlyARegisteredDelegateOnTheMainLoop) {
  f.platform.preferences.setBool(AppDelegate::kHasSeenPostOnboardingTooltipKey, true);
  // Nobody registered: nothing happens, nothing is queued.
  AppDelegate::registerApplicationDelegate(nullptr);
  // Compared before and after, so the requests must queue nothing while no delegate is registered.
  const size_t pending = f.platform.scheduler.pendingCount();
  AppDelegate::requestPostOnboardingTooltipReset(QStringLiteral("onboardingClosed"));
  AppDelegate::requestCancelPendingOnboardingTooltip(QStringLiteral("onboardingContinueButton"));
  EXPECT_EQ(f.platform.scheduler.pendingCount(), pending);
  EXPECT_TRUE(f.platform.preferences.boolValue(AppDelegate::kHasSeenPostOnboardingTooltipKey).value_or(false));

  AppDelegate::registerApplicationDelegate(delegate.get());
  AppDelegate::requestPostOnboardingTooltipReset(QStringLiteral("onboardingClosed"));
  AppDelegate::requestCancelPendingOnboardingTooltip(QStringLiteral("onboardingContinueButton"));
  // Registered requests are only queued, so the preference keeps its old value until the scheduler
  // runs them.
  EXPECT_TRUE(f.platform.preferences.boolValue(AppDelegate::kHasSeenPostOnboardingTooltipKey).value_or(false))
      << "on a later turn";
  f.platform.scheduler.runPending();
  EXPECT_EQ(f.platform.preferences.boolValue(AppDelegate::kHasSeenPostOnboardingTooltipKey), false);
  EXPECT_FALSE(delegate->pendingOnboardingTooltipStep());

  // A registered delegate that has gone unregisters itself.
  f.platform.preferences.setBool(AppDelegate::kHasSeenPostOnboardingTooltipKey, true);
  // Destroying the delegate must leave no registration behind, so the request that follows changes
  // nothing; the fixture's pointer is null from here on.
  delegate.reset();
  AppDelegate::requestPostOnboardingTooltipReset(QStringLiteral("onboardingClosed"));
  f.platform.scheduler.runPending();
  EXPECT_TRUE(f.platform.preferences.boolValue(AppDelegate::kHasSeenPostOnboardingTooltipKey).value_or(false));
}

}  // namespace
}  // namespace zq::shelltest
