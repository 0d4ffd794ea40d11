/*
 * Exercises hover help on single controls: a modifier attached to a widget arms a delayed show on
 * Enter, drops it on Leave or a press, and asks the shared HoverTooltipManager to put a bubble
 * window in a fake panel beside the control. The fixture makes its own manager the shared one
 * before any control gets help, and clears it on teardown because the manager dies with the
 * fixture. Virtual time drives every delay, so advance and runPending decide to the millisecond
 * when a show fires. The last two tests call the pure side resolver and the container bounds
 * lookup directly.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/HoverTooltipModifier.h"
#include "app/tooltips/TooltipContainerModifier.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/TestPlatform.h"
#include "tests/app/tooltips/TooltipTestContent.h"

namespace zq {
namespace {

using platform::Millis;
using tooltiptest::turnLoop;

// A window with two buttons that have hover help, the shared bubble manager on fakes and
// virtual time.
class HoverTooltipModifierTest : public ::testing::Test {
 protected:
  HoverTooltipModifierTest() {
    screens.addScreen("main", QRect(0, 0, 1280, 800));
    HoverTooltipManager::setShared(&manager);
    window.setGeometry(300, 200, 400, 300);
    first = new QPushButton(QStringLiteral("Copy"), &window);
    first->setGeometry(20, 20, 80, 24);
    second = new QPushButton(QStringLiteral("Delete"), &window);
    second->setGeometry(120, 20, 80, 24);
    // The first control gets an explicit side, below, and the 300 ms delay; the two nullopts leave
    // the middle arguments at their defaults. The second control takes every default, which the
    // zero-delay test shows means a show on the next scheduler turn.
    HoverTooltipModifier::apply(*first, QStringLiteral("Copy polished text"), HoverTooltipPlacement::below,
                                std::nullopt, std::nullopt, kDelay);
    HoverTooltipModifier::apply(*second, QStringLiteral("Delete this rewrite"));
    window.show();
    platform.scheduler.runPending();  // the controls report where they are
  }
  ~HoverTooltipModifierTest() override { HoverTooltipManager::setShared(nullptr); }

  static void send(QWidget* widget, QEvent::Type type) {
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
  }
  QString shownText() const { return manager.bubble() ? manager.bubble()->text() : QString(); }
  // Counts the panel calls recorded for the bubble window that contain "frame ", one per placement
  // of the bubble, and gives 0 while no bubble exists.
  int bubbleFrames() const {
    return manager.window() ? int(panels.callsFor(manager.window()->objectName()).filter("frame ").size()) : 0;
  }

  static constexpr Millis kDelay{300};
  platform::testing::TestPlatform platform;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  // Declared after platform, screens and panels, so the pointers it takes refer to members that
  // are already constructed.
  HoverTooltipManager manager{{&platform.scheduler, &platform.notifications, &screens, &panels}};
  QWidget window;
  QPushButton* first = nullptr;
  QPushButton* second = nullptr;
};

TEST_F(HoverTooltipModifierTest, ShownAfterTheDelayBelowTheControl) {
  send(first, QEvent::Enter);
  const HoverTooltipModifier* help = HoverTooltipModifier::of(*first);
  EXPECT_TRUE(help->isHovering());
  EXPECT_TRUE(help->hasPendingShow());
  // One millisecond short of the delay the show is still pending; the next millisecond makes it
  // fire.
  platform.scheduler.advance(kDelay - Millis(1));
  EXPECT_FALSE(manager.window()) << "still pending";
  platform.scheduler.advance(Millis(1));
  ASSERT_TRUE(manager.window());
  EXPECT_TRUE(help->wantsBubble());
  EXPECT_EQ(shownText(), "Copy polished text");
  EXPECT_TRUE(panels.isFront(manager.window()));
  EXPECT_TRUE(platform::Panels::styleOf(*manager.window()).ignoresMouseEvents);
  const QRect control(first->mapToGlobal(QPoint(0, 0)), first->size());
  const QRect bubble = manager.window()->geometry();
  // QRect::bottom is inclusive, so bottom()+1 is the first row under the control, and the bubble
  // keeps a further 5 px gap: a control covering global rows 220 to 243 puts the bubble top at
  // 249. Horizontally the bubble is centred on the control, within a pixel of rounding.
  EXPECT_EQ(bubble.top(), control.bottom() + 1 + 5);
  EXPECT_NEAR(bubble.center().x(), control.center().x(), 1);
}

TEST_F(HoverTooltipModifierTest, LeavingOrPressingBeforeTheDelayShowsNothing) {
  send(first, QEvent::Enter);
  // 100 ms into the 300 ms wait, Leave drops the pending show, so nothing appears even after a
  // full delay.
  platform.scheduler.advance(Millis(100));
  send(first, QEvent::Leave);
  platform.scheduler.advance(kDelay);
  EXPECT_FALSE(manager.window());

  send(first, QEvent::Enter);
  QTest::mousePress(first, Qt::LeftButton);
  platform.scheduler.advance(kDelay);
  EXPECT_FALSE(manager.window()) << "a press cancels the pending show";
  EXPECT_TRUE(first->isDown()) << "the press still reaches the control";
  QTest::mouseRelease(first, Qt::LeftButton);
}

// Enter only queues the show, and the show runs on the next runPending. An Enter and a Leave
// within the same turn cancel it before it runs.
TEST_F(HoverTooltipModifierTest, DelayZeroShowsOnTheNextTurnUnlessLeftWithinIt) {
  send(second, QEvent::Enter);
  EXPECT_FALSE(manager.window());
  platform.scheduler.runPending();
  EXPECT_EQ(shownText(), "Delete this rewrite");
  send(second, QEvent::Leave);
  EXPECT_FALSE(manager.window()) << "hidden at once";

  send(second, QEvent::Enter);
  send(second, QEvent::Leave);
  platform.scheduler.runPending();
  EXPECT_FALSE(manager.window());
}

TEST_F(HoverTooltipModifierTest, APressHidesTheBubbleUntilThePointerLeavesAndComesBack) {
  send(second, QEvent::Enter);
  platform.scheduler.runPending();
  ASSERT_TRUE(manager.window());
  // mouseClick is a press followed by a release. The press hides the bubble but the hover state
  // survives it, so only a Leave followed by a new Enter arms another show.
  QTest::mouseClick(second, Qt::LeftButton);
  EXPECT_FALSE(manager.window());
  platform.scheduler.advance(Millis(1000));
  EXPECT_FALSE(manager.window()) << "stays hidden while the pointer rests";
  EXPECT_TRUE(HoverTooltipModifier::of(*second)->isHovering());
  send(second, QEvent::Leave);
  send(second, QEvent::Enter);
  platform.scheduler.runPending();
  EXPECT_TRUE(manager.window());
}

// The parent is never shown, so the control has no screen rect. It wants a bubble, yet the manager
// has nowhere to put one, however long the pointer rests.
TEST_F(HoverTooltipModifierTest, AControlNotYetOnScreenNeverShows) {
  QWidget hidden;
  auto* control = new QPushButton(&hidden);
  HoverTooltipModifier::apply(*control, QStringLiteral("Never"));
  platform.scheduler.runPending();
  send(control, QEvent::Enter);
  platform.scheduler.advance(Millis(1000));
  EXPECT_FALSE(manager.window());
  EXPECT_TRUE(HoverTooltipModifier::of(*control)->wantsBubble());
  EXPECT_EQ(HoverTooltipModifier::of(*control)->anchorScreenRect(), QRectF());
}

TEST_F(HoverTooltipModifierTest, SecondPlacementAfterFiftyMilliseconds) {
  send(second, QEvent::Enter);
  platform.scheduler.runPending();
  ASSERT_EQ(bubbleFrames(), 1);
  // The bubble is placed once when it shows and again after kSecondPlacementDelay. bubbleFrames
  // counts placements, so it goes from 1 to 2 exactly when that delay ends.
  platform.scheduler.advance(HoverTooltipModifier::kSecondPlacementDelay - Millis(1));
  EXPECT_EQ(bubbleFrames(), 1);
  platform.scheduler.advance(Millis(1));
  EXPECT_EQ(bubbleFrames(), 2);
}

TEST_F(HoverTooltipModifierTest, TheBubbleFollowsItsWindowOnTheSameSide) {
  // Applying again switches the side to automatic. The window spans y 200 to 500 on an 800 px
  // screen, which is its upper half, so the resolver picks below.
  HoverTooltipModifier::apply(*second, QStringLiteral("Delete this rewrite"), HoverTooltipPlacement::automatic);
  send(second, QEvent::Enter);
  platform.scheduler.advance(Millis(100));
  ASSERT_TRUE(manager.window());
  ASSERT_EQ(manager.currentPlacement(), HoverTooltipResolvedPlacement::below) << "upper half of the screen";
  const QRect before = manager.window()->geometry();
  // Into the lower half: an automatic side would now be above, but the side stays.
  window.move(window.pos() + QPoint(30, 400));
  turnLoop();
  EXPECT_EQ(manager.window()->geometry().topLeft(), before.topLeft() + QPoint(30, 400));
  EXPECT_EQ(manager.currentPlacement(), HoverTooltipResolvedPlacement::below);
}

TEST_F(HoverTooltipModifierTest, MovingToTheNextControlHidesTheFirstAtOnce) {
  send(first, QEvent::Enter);
  platform.scheduler.advance(kDelay);
  ASSERT_EQ(shownText(), "Copy polished text");
  send(first, QEvent::Leave);
  EXPECT_FALSE(manager.window());
  send(second, QEvent::Enter);
  platform.scheduler.runPending();
  EXPECT_EQ(shownText(), "Delete this rewrite");
}

// Deleting the control while a show is pending leaves the timer nothing to act on. Deleting it
// while its bubble shows hides the bubble at once. The window object itself is only gone after
// time passes and the loop turns, which the QPointer observes.
TEST_F(HoverTooltipModifierTest, AControlDestroyedWhilePendingOrShown) {
  send(first, QEvent::Enter);
  delete first;
  platform.scheduler.advance(kDelay);
  EXPECT_FALSE(manager.window()) << "nothing runs for a control that is gone";

  send(second, QEvent::Enter);
  platform.scheduler.runPending();
  QPointer<TooltipWindow> bubble = manager.window();
  ASSERT_TRUE(bubble);
  delete second;
  EXPECT_FALSE(manager.window()) << "its bubble goes with it";
  platform.scheduler.advance(Millis(100));
  turnLoop();
  EXPECT_FALSE(bubble);
}

// Applying to a control that already has help updates its single modifier child instead of adding
// another. A widget without help reads as an empty text.
TEST_F(HoverTooltipModifierTest, ApplyingAgainChangesTheText) {
  HoverTooltipModifier::apply(*second, QStringLiteral("Copied"));
  EXPECT_EQ(HoverTooltipModifier::textOf(*second), "Copied");
  EXPECT_EQ(second->findChildren<HoverTooltipModifier*>().size(), 1);
  EXPECT_EQ(HoverTooltipModifier::textOf(window), QString());
}

// Rows for the pure resolver on the automatic side. Rects use a bottom-up y axis, so an anchor at
// y 600 of the 800 px screen lies in its upper half and goes below. A tie goes below: the anchor
// spanning 390 to 410 is centred on 400. With no usable screen frame (absent or zero width), the
// container's middle decides; for example, 60 to 80 against 0 to 100 is upper, so below. With
// neither, or with an empty container, the answer is below.
TEST(HoverTooltipPlacement, AutomaticRows) {
  using P = HoverTooltipResolvedPlacement;
  const QRectF screen(0, 0, 1000, 800);  // middle at y 400
  const QRectF container(0, 0, 200, 100);
  struct Row {
    const char* what;
    QRectF anchor;
    std::optional<QRectF> mainVisibleFrame;
    std::optional<QRectF> containerBounds;
    P expected;
  };
  const Row rows[] = {
      {"upper half", {10, 600, 20, 20}, screen, container, P::below},
      {"lower half", {10, 100, 20, 20}, screen, container, P::above},
      {"exactly the middle", {10, 390, 20, 20}, screen, std::nullopt, P::below},
      {"no screen: container's upper half", {10, 60, 20, 20}, std::nullopt, container, P::below},
      {"no screen: container's lower half", {10, 10, 20, 20}, std::nullopt, container, P::above},
      {"an empty screen frame: the container", {10, 10, 20, 20}, QRectF(0, 0, 0, 800), container, P::above},
      {"neither", {10, 10, 20, 20}, std::nullopt, std::nullopt, P::below},
      {"an empty container", {10, 10, 20, 20}, std::nullopt, QRectF(0, 0, 200, 0), P::below},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(HoverTooltipModifier::resolve(HoverTooltipPlacement::automatic, row.anchor, row.mainVisibleFrame,
                                            row.containerBounds),
              row.expected);
  }
  EXPECT_EQ(HoverTooltipModifier::resolve(HoverTooltipPlacement::left, {10, 10, 20, 20}, screen, std::nullopt),
            P::left);
}

// containerBounds takes the nearest ancestor marked as a container, so the inner container wins
// over the marked window. It returns that ancestor's screen rect on a bottom-up axis: a global top
// of 120 and a height of 100 give y 800 - 120 - 100 = 580. Before any mark, and once the container
// has zero height, it returns nothing.
TEST(TooltipContainer, NearestMarkedAncestorOnScreen) {
  platform::testing::FakeScreens screens;
  screens.addScreen("main", QRect(0, 0, 1280, 800));
  QWidget window;
  window.setGeometry(100, 100, 300, 200);
  auto* container = new QWidget(&window);
  container->setGeometry(10, 20, 200, 100);
  auto* control = new QWidget(container);
  control->setGeometry(5, 5, 20, 20);
  window.show();
  EXPECT_FALSE(TooltipContainerModifier::containerBounds(*control, screens));
  TooltipContainerModifier::apply(window);
  TooltipContainerModifier::apply(*container);
  EXPECT_EQ(TooltipContainerModifier::containerBounds(*control, screens), QRectF(110, 800 - 120 - 100, 200, 100));
  container->resize(200, 0);
  EXPECT_FALSE(TooltipContainerModifier::containerBounds(*control, screens)) << "an empty container counts as none";
}

}  // namespace
}  // namespace zq
