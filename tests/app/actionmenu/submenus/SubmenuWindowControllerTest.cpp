/*
 * Tests the submenu window controller. One part is the plain placement of a panel below or beside
 * its anchor within the visible frame. The rest uses fake screens, panels and input monitors and a
 * manual scheduler. It checks how showing resolves the anchor with timed retries and opens a panel
 * that follows its parent window. It also checks closing on presses outside the menu's own windows
 * and measuring the room under the anchor. TearDown dismisses the controller and deletes its
 * panel, so no test starts with one open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QWindow>

#include "app/actionmenu/submenus/SendFeedbackControllers.h"
#include "app/actionmenu/submenus/SubmenuPanel.h"
#include "app/actionmenu/submenus/SubmenuWindowController.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/StdoutCapture.h"

using zq::SubmenuWindowController;
using zq::platform::Millis;
using zq::testsupport::StdoutCapture;
using Controller = zq::SubmenuWindowController;

namespace {

// Frame coordinates grow upward, so a rectangle's y is its bottom edge. The visible frame is 1440
// by 875.
TEST(SubmenuPlacement, Table) {
  const QRectF visible(0, 0, 1440, 875);
  struct Case {
    const char* name;
    int placement;
    QRectF anchor;
    QSizeF size;
    QPointF expected;
  };
  // Below: y = 500 − 300 = 200. Beside: x = 100 + 80 − 10 = 170, and the top is 524 + 10 = 534, so
  // y = 234. Past the right edge, the panel's right side lands at 1090 + 220 = 1310. Above the
  // top: y = 875 − 300 = 575. The clamp to 0 runs last, so a 1000-high panel ends at 0 rather than
  // at 875 − 1000.
  const Case cases[] = {
      {"below: top edge on the anchor's bottom, left edges aligned", 1, {100, 500, 80, 24}, {220, 300}, {100, 200}},
      {"beside: overlapping the right edge by 10, top 10 above", 2, {100, 500, 80, 24}, {220, 300}, {170, 234}},
      {"past the right edge: to the anchor's left", 1, {1300, 500, 80, 24}, {220, 300}, {1090, 200}},
      {"above the visible top: pushed down", 2, {100, 860, 80, 24}, {220, 300}, {170, 575}},
      {"below the visible bottom: pushed up, last", 1, {100, 100, 80, 24}, {220, 300}, {100, 0}},
      {"taller than the visible frame: bottom wins", 1, {100, 500, 80, 24}, {220, 1000}, {100, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Controller::panelOrigin(c.placement, c.anchor, c.size, visible), c.expected) << c.name;
  }
  // A rectangle is usable only with a positive size and finite coordinates; a negative origin is
  // accepted.
  EXPECT_FALSE(Controller::isUsableScreenRect(QRectF(0, 0, 0, 10)));
  EXPECT_FALSE(Controller::isUsableScreenRect(QRectF(0, qInf(), 10, 10)));
  EXPECT_TRUE(Controller::isUsableScreenRect(QRectF(-5, -5, 1, 1)));
}

class SubmenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The offscreen screen is the main one, 800 x 600 at 0, 0 in Qt's space.
    screens.addScreen(QStringLiteral("main"), QRect(0, 0, 800, 600), QRect(0, 0, 800, 560));
    window.setWindowTitle(QStringLiteral("Review"));
    // The anchor sits at (20, 40) in a window at (100, 100), so its global rectangle runs from
    // (120, 140) to (200, 164).
    window.setGeometry(100, 100, 400, 300);
    anchor = new QWidget(&window);
    anchor->setGeometry(20, 40, 80, 24);
  }
  // Dismisses first and then delivers deferred deletes, so the panel is destroyed before the fakes
  // it uses go away.
  void TearDown() override {
    controller.dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Fixed 140 by 100 content, so panel geometry can be checked exactly.
  static QWidget* menu() {
    auto* label = new QLabel(QStringLiteral("menu"));
    label->setFixedSize(140, 100);
    return label;
  }
  // Places the menu below the anchor. onDismiss runs when the panel closes.
  void showMenu(QWidget* at, std::function<void()> onDismiss = {}) {
    controller.show(at, Controller::kPlacementBelow, 0, menu, std::move(onDismiss));
  }

  zq::platform::testing::TestPlatform platform;
  zq::platform::testing::FakeScreens screens;
  zq::platform::testing::FakePanels panels;
  zq::platform::testing::FakeInputMonitor monitor;
  // The trailing nullptr leaves the last service unset.
  zq::SubmenuServices services{&platform.scheduler, &screens, &panels, &monitor, nullptr};
  SubmenuWindowController controller{services};
  QWidget window;
  QWidget* anchor = nullptr;
};

TEST_F(SubmenuTest, OpensBelowTheAnchorAsATransientOfItsWindow) {
  window.show();
  StdoutCapture out;
  showMenu(anchor);
  ASSERT_TRUE(controller.isPresented());
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac][Submenu] show level=101 behavior=0 frontApp=nil"});
  EXPECT_EQ(controller.window()->parentWidget(), &window);
  // The anchor's bottom-left corner, Qt's space: (120, 164).
  EXPECT_EQ(controller.window()->geometry(), QRect(120, 164, 140, 100));
  // The panel gets style level 101, and one local and one global press monitor exist while it is
  // open.
  EXPECT_EQ(zq::platform::Panels::styleOf(*controller.window()).level, 101);
  EXPECT_EQ(monitor.localMonitorCount(), 1u);
  EXPECT_EQ(monitor.globalMonitorCount(), 1u);

  // The panel follows its parent's moves.
  window.setGeometry(130, 110, 400, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(controller.window()->pos(), QPoint(150, 174));
}

TEST_F(SubmenuTest, AnAnchorWithoutAWindowGetsSevenTriesIn180Ms) {
  QWidget loose;  // never shown: no window on screen
  StdoutCapture out;
  showMenu(&loose);
  // A loose widget has no window on screen, so every try fails. At 179 ms a retry is still
  // pending; at 180 ms the last try has given up, with no panel and no log.
  platform.scheduler.advance(Millis(179));
  EXPECT_TRUE(controller.hasPendingRetry());
  platform.scheduler.advance(Millis(1));
  EXPECT_FALSE(controller.hasPendingRetry()) << "the seventh try gives up";
  platform.scheduler.advance(Millis(500));
  EXPECT_FALSE(controller.window());
  EXPECT_TRUE(out.lines().isEmpty());

  // In time: the window appears during the retries and the panel opens.
  showMenu(anchor);
  // The window appears at 60 ms, and the next try, no later than 90 ms, finds it and opens the
  // panel.
  platform.scheduler.advance(Millis(60));
  window.show();
  platform.scheduler.advance(Millis(30));
  EXPECT_TRUE(controller.isPresented());
}

TEST_F(SubmenuTest, EmptyBoundsLogOncePerTryAndALaterShowCancelsTheRetries) {
  window.show();
  // A zero-sized anchor is logged as empty bounds on every try.
  anchor->setGeometry(20, 40, 0, 0);
  QWidget* other = new QWidget(&window);
  other->setGeometry(0, 0, 0, 0);
  other->show();
  StdoutCapture out;
  showMenu(anchor);
  platform.scheduler.advance(Millis(30));
  // The first anchor logs twice, at 0 and at 30 ms. This show cancels its remaining retries, and
  // the second zero-sized anchor logs its own seven, 2 + 7 in all.
  showMenu(other);
  platform.scheduler.advance(Millis(500));
  const QStringList lines = out.lines();
  EXPECT_EQ(lines.size(), 2 + 7) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.value(0), "[ZQ-Mac][Submenu] resolveAnchor emptyBounds width=0.0 height=0.0");
}

TEST_F(SubmenuTest, DismissTwiceRunsTheHandlerOnce) {
  window.show();
  int dismissed = 0;
  showMenu(anchor, [&] { ++dismissed; });
  // The second dismiss finds nothing open, so the handler stays at one and the monitors are
  // already gone.
  controller.dismiss();
  controller.dismiss();
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(controller.isPresented());
  EXPECT_EQ(monitor.localMonitorCount(), 0u);
}

TEST_F(SubmenuTest, LocalPresses) {
  window.show();
  showMenu(anchor);
  QWindow* panel = controller.window()->windowHandle();
  ASSERT_TRUE(panel);
  // pressLocal returns true when the press is swallowed. This point lies inside the panel (120 to
  // 260, 164 to 264), so the press passes through and the panel stays.
  EXPECT_FALSE(monitor.pressLocal(panel, QPointF(130, 170)));
  platform.scheduler.runPending();
  EXPECT_TRUE(controller.isPresented()) << "a press on the panel";

  // A tooltip window counts as part of the menu for presses.
  zq::TooltipWindow tooltip(new QWidget, panels, false);
  tooltip.setGeometry(500, 100, 50, 20);
  tooltip.show();
  EXPECT_FALSE(monitor.pressLocal(tooltip.windowHandle(), QPointF(510, 110)));
  platform.scheduler.runPending();
  EXPECT_TRUE(controller.isPresented()) << "a press on a tooltip";

  // On the anchor: swallowed, and the menu closes on the next turn.
  EXPECT_TRUE(monitor.pressLocal(window.windowHandle(), QPointF(130, 150)));
  EXPECT_TRUE(controller.isPresented());
  platform.scheduler.runPending();
  EXPECT_FALSE(controller.window());

  showMenu(anchor);
  // Anywhere else the press is delivered, and the panel closes on the next turn.
  EXPECT_FALSE(monitor.pressLocal(window.windowHandle(), QPointF(400, 300))) << "elsewhere: delivered";
  platform.scheduler.runPending();
  EXPECT_FALSE(controller.window());
}

TEST_F(SubmenuTest, GlobalPressesKeepThePanelOnlyOverItsTreeOrAVisibleTooltip) {
  window.show();
  showMenu(anchor);
  // The global check uses the cursor position the fake screens report, in Qt's top-left space.
  screens.setCursorTopLeft(QPointF(150, 200));  // over the panel
  monitor.pressGlobal(QPointF(150, 200));
  platform.scheduler.runPending();
  EXPECT_TRUE(controller.isPresented());

  // A Tool window parented to the panel belongs to its tree even when it lies far from the panel.
  QWidget child(controller.window(), Qt::Tool);
  child.setGeometry(600, 400, 50, 50);
  child.show();
  screens.setCursorTopLeft(QPointF(620, 420));
  monitor.pressGlobal(QPointF(620, 420));
  platform.scheduler.runPending();
  EXPECT_TRUE(controller.isPresented()) << "over a window attached to the panel";
  child.hide();

  zq::TooltipWindow tooltip(new QWidget, panels, false);
  tooltip.setGeometry(500, 100, 50, 20);
  tooltip.show();
  screens.setCursorTopLeft(QPointF(510, 110));
  monitor.pressGlobal(QPointF(510, 110));
  platform.scheduler.runPending();
  EXPECT_TRUE(controller.isPresented()) << "over a visible tooltip";

  // Only a visible tooltip keeps the panel open; the cursor is still at (510, 110).
  tooltip.hide();
  monitor.pressGlobal(QPointF(510, 110));
  platform.scheduler.runPending();
  EXPECT_FALSE(controller.window()) << "a hidden tooltip does not keep it";
}

TEST_F(SubmenuTest, RoomBelowTheAnchor) {
  window.show();
  // The anchor's bottom edge is at Qt y 164: 396 above the visible bottom (Qt y 560).
  EXPECT_EQ(controller.availableSubmenuHeight(anchor, Controller::kPlacementBelow), 396);
  // Moving the anchor down by 96 lowers its bottom to Qt y 260, which leaves 560 − 260 = 300.
  anchor->setGeometry(20, 40 + 396 - 300, 80, 24);
  EXPECT_EQ(controller.availableSubmenuHeight(anchor, Controller::kPlacementBelow), 300);
  anchor->setGeometry(20, 296, 80, 24);  // bottom edge on Qt y 420 + ... below the visible bottom
  // With the window at y 300, the anchor's bottom is 300 + 296 + 24 = 620, past 560, so there is
  // no room.
  window.move(100, 300);
  EXPECT_FALSE(controller.availableSubmenuHeight(anchor, Controller::kPlacementBelow));
  // An anchor without a shown window gives no height.
  QWidget loose;
  EXPECT_FALSE(controller.availableSubmenuHeight(&loose, Controller::kPlacementBelow));
}

TEST_F(SubmenuTest, TheFeedbackHolderOwnsItsCategoryController) {
  window.show();
  // The holder owns its category controller, so destroying the holder must also destroy the open
  // panel.
  auto holder = std::make_unique<zq::SendFeedbackControllers>(services);
  holder->category.show(anchor, 1, 0, menu);
  EXPECT_TRUE(holder->category.isPresented());
  // QPointer clears itself once the panel object is deleted, which happens after the deferred
  // deletes are delivered.
  QPointer<zq::SubmenuPanel> panel = holder->category.window();
  holder.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(panel);
}

}  // namespace
