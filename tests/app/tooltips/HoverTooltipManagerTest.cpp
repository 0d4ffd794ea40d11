/*
 * These tests drive HoverTooltipManager against a test platform, fake screens and fake panels.
 * show() builds a bubble in its own window at an anchor rectangle, and reposition() moves that
 * window while keeping its side. hide() and the application's resign-active notification both
 * remove the window and reset the placement to below. The tests also check that at most one bubble
 * window is visible, how text wraps under a maximum width, and how padding is set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>

#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/TooltipNotificationNames.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/TestPlatform.h"
#include "tests/app/tooltips/TooltipTestContent.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

using P = HoverTooltipResolvedPlacement;
using tooltiptest::turnLoop;

// A long sentence. Shown unwrapped it stays on one line, and with a maximum width of 180 it must
// wrap.
const QString kLongText =
    QStringLiteral("Use warm, encouraging language and approachable phrasing, with a rhythm that reads like speech.");

class HoverTooltipManagerTest : public ::testing::Test {
 protected:
  // One 1280x800 screen, so the anchor at 400,400 has room on every side.
  HoverTooltipManagerTest() { screens.addScreen("main", QRect(0, 0, 1280, 800)); }

  // Uses a fixed anchor rectangle (400,400,40,20) and no padding override, so the tests vary only
  // the text, the side, the maximum width and the anchor window.
  void show(const QString& text, P placement = P::below, std::optional<double> maxWidth = std::nullopt,
            QWidget* anchorWindow = nullptr) {
    manager.show(text, placement, std::nullopt, maxWidth, QRectF(400, 400, 40, 20), anchorWindow);
  }
  // Counts only visible top-level TooltipWindows. A replaced window may still exist until its
  // deletion runs on a later loop turn.
  int visibleBubbleWindows() const {
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && qobject_cast<TooltipWindow*>(top)) ++count;
    }
    return count;
  }

  platform::testing::TestPlatform platform;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  // The manager's notifications come from platform.notifications, so posting there reaches it.
  HoverTooltipManager manager{{&platform.scheduler, &platform.notifications, &screens, &panels}};
};

TEST_F(HoverTooltipManagerTest, OneBubbleWindowAtMost) {
  show("First");
  QPointer<TooltipWindow> first = manager.window();
  show("Second", P::right);
  // The second show makes a new window. The old one is deleted only after turnLoop(), at which
  // point the QPointer becomes null.
  EXPECT_NE(manager.window(), first.data());
  EXPECT_EQ(visibleBubbleWindows(), 1);
  turnLoop();
  EXPECT_FALSE(first) << "the old window is deleted";
  EXPECT_EQ(manager.currentPlacement(), P::right);
}

TEST_F(HoverTooltipManagerTest, HideResetsThePlacementAndResigningActiveHides) {
  show("Help", P::left);
  manager.hide();
  EXPECT_FALSE(manager.window());
  EXPECT_EQ(manager.currentPlacement(), P::below);
  manager.hide();  // nothing to hide: fine

  show("Help", P::above);
  platform.notifications.post(TooltipNotificationNames::kApplicationDidResignActive);
  EXPECT_FALSE(manager.window());
  EXPECT_EQ(manager.currentPlacement(), P::below);
}

TEST_F(HoverTooltipManagerTest, RepositionKeepsTheSideAndIgnoresZero) {
  show("Help", P::right);
  const QRect before = manager.window()->geometry();
  // An empty rectangle is ignored and leaves the geometry as it was.
  manager.reposition(QRectF(), nullptr);
  EXPECT_EQ(manager.window()->geometry(), before);
  manager.reposition(QRectF(400, 300, 40, 20), nullptr);  // 100 lower in y-up space: 100 down on screen
  EXPECT_EQ(manager.window()->geometry(), before.translated(0, 100));
  manager.hide();
  manager.reposition(QRectF(400, 300, 40, 20), nullptr);  // hidden: nothing
  EXPECT_FALSE(manager.window());
}

TEST_F(HoverTooltipManagerTest, AHiddenAnchorWindowIsAttachedByTheNextRepositionAfterItShows) {
  QWidget anchorWindow;
  anchorWindow.setGeometry(380, 360, 100, 80);
  show("Help", P::below, std::nullopt, &anchorWindow);
  // The anchor window is not shown yet, so nothing is attached. The reposition after it appears
  // attaches the bubble and sets the transient parent.
  EXPECT_FALSE(manager.window()->attachedParent());
  anchorWindow.show();
  manager.reposition(QRectF(400, 400, 40, 20), &anchorWindow);
  EXPECT_EQ(manager.window()->attachedParent(), &anchorWindow);
  EXPECT_EQ(manager.window()->windowHandle()->transientParent(), anchorWindow.windowHandle());
}

TEST_F(HoverTooltipManagerTest, OneLineWithoutAMaximumWidthWrappedAtItWithOne) {
  show(kLongText);
  HoverTooltipBubble* bubble = manager.bubble();
  const int textWidth = QFontMetrics(bubble->font()).horizontalAdvance(kLongText);
  // 8 points of padding on each side add 16 to the text's advance. With a 180 maximum the width is
  // 196.
  EXPECT_NEAR(manager.window()->width(), textWidth + 16, 1);
  EXPECT_EQ(bubble->lineCount(), 1);
  EXPECT_FALSE(testsupport::Screenshots::save(*bubble, "hover-bubble-one-line").isEmpty());

  show(kLongText, P::right, 180);
  EXPECT_EQ(manager.window()->width(), 180 + 16);
  EXPECT_GT(manager.bubble()->lineCount(), 1);
  EXPECT_GT(manager.window()->height(), QFontMetrics(manager.bubble()->font()).height() * 2);

  manager.bubble()->setPalette(testsupport::TestPalettes::dark());
  EXPECT_FALSE(testsupport::Screenshots::save(*manager.bubble(), "hover-bubble-wrapped-dark").isEmpty());
}

TEST_F(HoverTooltipManagerTest, PaddingGivenAppliesOnAllSides) {
  // An explicit padding of 4 is used both horizontally and vertically. Without it the defaults are
  // 8 and 5.
  manager.show("Help", P::below, 4.0, std::nullopt, QRectF(400, 400, 40, 20), nullptr);
  EXPECT_EQ(manager.bubble()->horizontalPadding(), 4);
  EXPECT_EQ(manager.bubble()->verticalPadding(), 4);
  show("Help");
  EXPECT_EQ(manager.bubble()->horizontalPadding(), 8);
  EXPECT_EQ(manager.bubble()->verticalPadding(), 5);
}

}  // namespace
}  // namespace zq
