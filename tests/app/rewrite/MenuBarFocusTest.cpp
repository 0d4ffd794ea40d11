/*
 * Covers the menu-bar focus overlay: first the static fade curve and hole geometry of
 * MenuBarFocusOverlayView, then showMenuBarFocus driven by the platform's virtual scheduler. A
 * show takes effect only on the next scheduler turn. It opens a window over the item's screen,
 * fades it out and closes it when the duration ends, calling the dismiss callback once. A newer
 * show replaces the running one and drops its callback, and a click or a missing screen dismisses
 * at once.
 */
#include <QMouseEvent>

#include "app/rewrite/MenuBarFocusOverlayView.h"
#include "tests/app/rewrite/OverlayFixture.h"

using zq::MenuBarFocusOverlayView;
using zq::platform::Millis;
using zq::platform::ScreenInfo;

namespace {

using MenuBarFocusTest = zq::testsupport::OverlayFixture;

// fadeAlpha(elapsed, duration) yields no value once the overlay is done; a requested 0.01 s is
// raised to 0.1 s, so 0.05 s is still inside the fade but 0.1 s is not.
TEST(MenuBarFocusFade, AlphaCurve) {
  EXPECT_NEAR(*MenuBarFocusOverlayView::fadeAlpha(0, 3.0), 1.0, 1e-9);
  EXPECT_NEAR(*MenuBarFocusOverlayView::fadeAlpha(1.5, 3.0), 0.269, 0.001);
  EXPECT_FALSE(MenuBarFocusOverlayView::fadeAlpha(3.0, 3.0));
  EXPECT_FALSE(MenuBarFocusOverlayView::fadeAlpha(2.999, 3.0)) << "0.001 is reached just before the end";
  EXPECT_FALSE(MenuBarFocusOverlayView::fadeAlpha(0.1, 0.01)) << "durations under 0.1 s count as 0.1 s";
  EXPECT_TRUE(MenuBarFocusOverlayView::fadeAlpha(0.05, 0.01));
}

// The item's centre (3015, 882) minus the screen origin (1440, -180) gives (1575, 1062); the
// radius is the larger side, 30, plus 20. revealRadius starts at 1.5 screen widths, 2880, and has
// shrunk to the hole radius by 0.6.
TEST(MenuBarFocusHole, LargerSidePlusTwentyAroundTheItemLocalToItsScreen) {
  const QRectF second(1440, -180, 1920, 1080);
  const auto hole = MenuBarFocusOverlayView::hole(second, QRectF(3000, 870, 30, 24));
  EXPECT_EQ(hole.centre, QPointF(1575, 1062));
  EXPECT_EQ(hole.radius, 50);
  EXPECT_EQ(MenuBarFocusOverlayView::revealRadius(0, 50, 1920), 2880) << "three screen widths across";
  EXPECT_EQ(MenuBarFocusOverlayView::revealRadius(0.6, 50, 1920), 50);
  EXPECT_GT(MenuBarFocusOverlayView::revealRadius(0.3, 50, 1920), 50);
}

TEST_F(MenuBarFocusTest, CoversTheScreenFadesAndClosesByThreeSeconds) {
  int dismissed = 0;
  engine->showMenuBarFocus(QRectF(1300, 875, 24, 24), std::nullopt, 3.0, [&] { ++dismissed; });
  EXPECT_FALSE(engine->menuBarFocusWindow()) << "shown on the next turn";
  platform.scheduler.runPending();
  ASSERT_TRUE(engine->menuBarFocusWindow());
  EXPECT_EQ(engine->menuBarFocusWindow()->geometry(), QRect(0, 0, 1440, 900));
  // The window passes by the window manager but still takes mouse events, which the click test
  // relies on.
  EXPECT_TRUE(zq::platform::Panels::styleOf(*engine->menuBarFocusWindow()).bypassesWindowManager);
  EXPECT_FALSE(zq::platform::Panels::styleOf(*engine->menuBarFocusWindow()).ignoresMouseEvents);
  MenuBarFocusOverlayView* view = engine->menuBarFocusView();
  ASSERT_TRUE(view);
  EXPECT_DOUBLE_EQ(view->currentAlpha(), 1.0);
  platform.scheduler.advance(Millis(1500));
  EXPECT_NEAR(view->currentAlpha(), 0.27, 0.01);
  // The hole for a 24 by 24 item is 24 + 20 = 44, which the reveal radius has reached by 1.5 s.
  EXPECT_NEAR(view->currentRadius(), 44, 1e-9);
  platform.scheduler.advance(Millis(1500));
  // At 3 s fadeAlpha gives no value, so the window closes and the callback runs exactly once.
  EXPECT_FALSE(engine->menuBarFocusWindow());
  EXPECT_EQ(dismissed, 1);
}

TEST_F(MenuBarFocusTest, AClickDismissesAndASecondShowDropsTheFirstCallback) {
  int first = 0;
  int second = 0;
  engine->showMenuBarFocus(QRectF(1300, 875, 24, 24), std::nullopt, 3.0, [&] { ++first; });
  platform.scheduler.runPending();
  engine->showMenuBarFocus(QRectF(1300, 875, 24, 24), std::nullopt, 3.0, [&] { ++second; });
  platform.scheduler.runPending();
  EXPECT_EQ(first, 0);
  ASSERT_TRUE(engine->menuBarFocusView());
  // A click inside the hole dismisses too.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1312, 13), QPointF(1312, 13), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(engine->menuBarFocusView(), &press);
  EXPECT_FALSE(engine->menuBarFocusWindow());
  EXPECT_EQ(second, 1);
  // Waiting past where the first reveal would have ended shows that its dropped callback never
  // fires later.
  platform.scheduler.advance(Millis(5000));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(MenuBarFocusTest, ANonPrimaryScreenGetsItsOwnWindowAndNoScreenDismissesAtOnce) {
  screens.addScreen(QStringLiteral("second"), QRect(1440, -180, 1920, 1080));
  const ScreenInfo second = screens.screens().at(1);
  engine->showMenuBarFocus(QRectF(3000, 1050, 30, 24), second, 3.0, {});
  platform.scheduler.runPending();
  ASSERT_TRUE(engine->menuBarFocusWindow());
  EXPECT_EQ(engine->menuBarFocusWindow()->geometry(), QRect(1440, -180, 1920, 1080));

  // With no screen to cover, the next turn dismisses straight away and no window is made.
  screens.clear();
  int dismissed = 0;
  engine->showMenuBarFocus(QRectF(0, 0, 10, 10), std::nullopt, 3.0, [&] { ++dismissed; });
  platform.scheduler.runPending();
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(engine->menuBarFocusWindow());
}

}  // namespace

namespace {

// The first reveal would end at 3.0 s; the second starts at 1.5 s and must last until 4.5 s
// regardless.
TEST_F(MenuBarFocusTest, AReplacedRevealNeverDismissesItsSuccessor) {
  int second = 0;
  engine->showMenuBarFocus(QRectF(1300, 875, 24, 24), std::nullopt, 3.0, {});
  platform.scheduler.runPending();
  platform.scheduler.advance(Millis(1500));
  engine->showMenuBarFocus(QRectF(1300, 875, 24, 24), std::nullopt, 3.0, [&] { ++second; });
  platform.scheduler.runPending();
  // The first reveal's fade would have ended here.
  platform.scheduler.advance(Millis(1600));
  EXPECT_TRUE(engine->menuBarFocusWindow());
  EXPECT_EQ(second, 0);
  platform.scheduler.advance(Millis(1400));
  EXPECT_FALSE(engine->menuBarFocusWindow());
  EXPECT_EQ(second, 1);
}

}  // namespace
