/*
 * Drives the tooltip manager against a real anchor widget and fake screens, panels and
 * notification center. It checks which notifications and callbacks fire, and in what order, across
 * show, in-place update, dismissal and app resignation. The fixture records the practice overlay
 * will-show and did-hide posts and each tooltip's complete, previous and handler callbacks in one
 * events list, so the interleaving of posts and callbacks is asserted directly. Other tests check
 * the window's size and placement beside the anchor, re-placement after the card reports its size,
 * waiting hidden while the anchor cannot be placed, following an attached anchor window, and
 * anchoring to a rectangle from a provider.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "app/tooltips/TooltipButton.h"
#include "app/tooltips/TooltipManager.h"
#include "app/tooltips/TooltipNotificationNames.h"
#include "app/tooltips/TooltipWindow.h"
#include "app/ui/IconButton.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/TestPlatform.h"
#include "tests/app/tooltips/TooltipTestContent.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using tooltiptest::pages;
using tooltiptest::turnLoop;

// A window with one button to point at, a manager on fakes, and every notification and handler
// call in one list.
class TooltipManagerTest : public ::testing::Test {
 protected:
  // Sets up one 1280x800 screen, puts the anchor window at (300, 200) and the button at (20, 30)
  // inside it, and shows the window so the button has a global position to place against.
  TooltipManagerTest() {
    screens.addScreen("main", QRect(0, 0, 1280, 800));
    anchorWindow.setGeometry(300, 200, 400, 300);
    anchor = new QPushButton(QStringLiteral("Polish"), &anchorWindow);
    anchor->setGeometry(20, 30, 80, 24);
    anchorWindow.show();
    for (const QString& name :
         {TooltipNotificationNames::kPracticeOverlayWillShow, TooltipNotificationNames::kPracticeOverlayDidHide}) {
      // Each observer drops the length of the "PracticeOverlay" prefix from the posted name, which
      // is why the tests expect plain WillShow and DidHide entries.
      tokens.push_back(platform.notifications.addObserver(name, [this](const platform::Notification& n) {
        events << n.name.mid(QStringLiteral("PracticeOverlay").size());
      }));
    }
  }

  // Shows a tooltip at the button whose handlers record "<what> <label>".
  void show(const QString& label, const TooltipContent& content, bool centred = false, bool attach = false,
            TooltipArrowEdge edge = TooltipArrowEdge::leading) {
    // A centred tooltip gets a default-constructed anchor target instead of the button. The three
    // lambdas are, in order, completion, previous and the dismissal handler, each tagged with the
    // label so tests can tell overlapping tooltips apart.
    manager.show(
        content, edge, centred ? TooltipAnchorTarget() : TooltipAnchorTarget::widget(anchor), attach, centred,
        [this, label] { events << "complete " + label; }, [this, label] { events << "previous " + label; },
        [this, label] { events << "handler " + label; });
  }
  // QStringList::filter matches substrings, so this counts every recorded panel call containing
  // "frame "; tests compare counts before and after a loop turn to see whether the window was
  // placed again.
  int frameCalls() const { return int(panels.calls.filter(QStringLiteral("frame ")).size()); }

  platform::testing::TestPlatform platform;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  // Declared after platform, screens and panels, and members are initialised in declaration order,
  // so those objects exist when the manager is built from their addresses.
  TooltipManager manager{{&platform.scheduler, &platform.notifications, &screens, &panels}};
  QWidget anchorWindow;
  QPushButton* anchor = nullptr;
  QStringList events;
  std::vector<platform::NotificationCenter::Token> tokens;
};

TEST_F(TooltipManagerTest, FirstShowIsAnnouncedAndPlacedBesideTheAnchor) {
  show("A", pages(1));
  EXPECT_EQ(events, QStringList{"WillShow"});
  TooltipWindow* window = manager.tooltipWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(panels.isFront(window));
  EXPECT_TRUE(manager.isPresented());
  EXPECT_EQ(platform::Panels::styleOf(*window).level, TooltipWindow::kLevel);
  EXPECT_FALSE(platform::Panels::styleOf(*window).ignoresMouseEvents);
  // Right after show, the leading-edge width is exact while the height only has a floor of 126; a
  // later size report from the card can still lower it, as
  // SizeReportsPlaceAgainOnlyWhenTheSizeChanged shows.
  EXPECT_EQ(window->width(), 216);
  EXPECT_GE(window->height(), 126);
  // Left of the button, flush, vertically centred on it.
  const QRect button(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  // QRect::right() is inclusive, so right() + 1 is the first column past the window; equal to the
  // button's left, the window touches the button without overlapping it.
  EXPECT_EQ(window->geometry().right() + 1, button.left());
  EXPECT_NEAR(window->geometry().center().y(), button.center().y(), 1);
  EXPECT_TRUE(TooltipWindow::isTooltipWindow(window->windowHandle()));
  EXPECT_FALSE(TooltipWindow::isTooltipWindow(anchorWindow.windowHandle()));
}

TEST_F(TooltipManagerTest, MeasuredWidthAndMinimumHeightPerEdge) {
  // Top and bottom arrows trade 6 pixels of width for 6 of height: 210 wide and at least 132 tall,
  // against 216 wide and at least 126 tall for the side edges.
  show("A", pages(1), false, false, TooltipArrowEdge::bottom);
  EXPECT_EQ(manager.currentContentSize().width(), 210);
  EXPECT_GE(manager.currentContentSize().height(), 132);
  manager.dismiss();
  show("B", pages(1), false, false, TooltipArrowEdge::trailing);
  EXPECT_EQ(manager.currentContentSize().width(), 216);
  EXPECT_GE(manager.currentContentSize().height(), 126);
}

TEST_F(TooltipManagerTest, NoPagesDoesNothing) {
  show("A", pages(1));
  // Content with no pages is ignored outright: the shown tooltip keeps its page, and no
  // notification or handler fires for it.
  show("B", TooltipContent{});
  EXPECT_EQ(events, QStringList{"WillShow"});
  EXPECT_EQ(manager.popoverView()->titleLabel()->text(), "Page 1");
}

TEST_F(TooltipManagerTest, NextPageUpdatesInPlaceWithoutNotifications) {
  // The first content has a next step and the second a previous one, like consecutive steps of a
  // tour. The second show reuses the window and swaps the text without posting, and only B's
  // handler runs on dismissal.
  show("A", pages(1, false, true));
  TooltipWindow* window = manager.tooltipWindow();
  TooltipContent second = pages(1, true, false);
  second.pages[0].title = QStringLiteral("Second");
  show("B", second);
  EXPECT_EQ(manager.tooltipWindow(), window);
  EXPECT_EQ(manager.popoverView()->titleLabel()->text(), "Second");
  EXPECT_EQ(events, QStringList{"WillShow"}) << "no posts, and A's handler is dropped";
  manager.dismiss();
  EXPECT_EQ(events, (QStringList{"WillShow", "DidHide", "handler B"}));
}

TEST_F(TooltipManagerTest, AHiddenWindowIsDismissedBeforeTheNextOneShows) {
  show("A", pages(1));
  manager.tooltipWindow()->hide();  // someone else hid it
  show("B", pages(1));
  // Showing over a hidden window first dismisses it fully, so A's DidHide and handler come before
  // B's WillShow.
  EXPECT_EQ(events, (QStringList{"WillShow", "DidHide", "handler A", "WillShow"}));
  ASSERT_TRUE(manager.tooltipWindow());
  EXPECT_TRUE(manager.isPresented()) << "the new tooltip still knows its anchor and is placed";
}

TEST_F(TooltipManagerTest, AWindowHiddenFromOutsideIsFullyDismissed) {
  show("A", pages(1));
  // A QPointer becomes null once the window is deleted, which lets the test see the deferred
  // deletion after turnLoop.
  QPointer<TooltipWindow> window = manager.tooltipWindow();
  window->hide();
  manager.dismiss();
  EXPECT_EQ(events, (QStringList{"WillShow", "DidHide", "handler A"}));
  EXPECT_FALSE(manager.tooltipWindow());
  turnLoop();
  EXPECT_FALSE(window) << "deleted on the next turn";
  // Nothing stuck: the next show works, and so does the next dismissal.
  show("B", pages(1));
  EXPECT_TRUE(manager.isPresented());
  manager.dismiss();
  // mid(3) skips A's three events, so only B's round is compared.
  EXPECT_EQ(events.mid(3), (QStringList{"WillShow", "DidHide", "handler B"}));
}

TEST_F(TooltipManagerTest, CompletionRunsTheCallerThenTheDismissalThenTheHandler) {
  show("A", pages(1));
  QPointer<TooltipWindow> window = manager.tooltipWindow();
  QTest::mouseClick(manager.popoverView()->primaryButton(), Qt::LeftButton);
  // The completion callback runs while the tooltip is still up, before DidHide and the dismissal
  // handler.
  EXPECT_EQ(events, (QStringList{"WillShow", "complete A", "DidHide", "handler A"}));
  EXPECT_TRUE(window) << "not deleted inside its own click";
  EXPECT_FALSE(window->isVisible());
  turnLoop();
  EXPECT_FALSE(window);
}

TEST_F(TooltipManagerTest, ButtonsThatEndTheTooltipInsideTheirOwnClick) {
  struct Row {
    const char* what;
    TooltipContent content;
    // Which button; Back goes through the chain's handler, which dismisses.
    enum { close, next, back } button;
    QStringList expected;
  };
  const Row rows[] = {
      {"close", pages(1, false, true), Row::close, {"WillShow", "DidHide", "handler A"}},
      {"next", pages(1, false, true), Row::next, {"WillShow", "complete A", "DidHide", "handler A"}},
      {"back", pages(1, true, false), Row::back, {"WillShow", "previous A", "DidHide", "handler A"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    events.clear();
    // Calls manager.show directly rather than the fixture helper, so the previous callback can
    // dismiss by itself as a tour chain's Back would.
    manager.show(
        row.content, TooltipArrowEdge::leading, TooltipAnchorTarget::widget(anchor), false, false,
        [this] { events << "complete A"; },
        [this] {
          events << "previous A";
          manager.dismiss();
        },
        [this] { events << "handler A"; });
    QPointer<TooltipWindow> window = manager.tooltipWindow();
    TooltipPopoverView* card = manager.popoverView();
    // Picks the button for the row; the cast gives all three branches one type, as the conditional
    // operator requires.
    QAbstractButton* button = row.button == Row::close  ? static_cast<QAbstractButton*>(card->closeButton())
                              : row.button == Row::next ? card->primaryButton()
                                                        : card->backButton();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(events, row.expected);
    // Every path leaves the manager without a window right after the click, while the window
    // object itself survives until the next loop turn.
    EXPECT_FALSE(manager.tooltipWindow());
    turnLoop();
    EXPECT_FALSE(window) << "gone after the next turn";
  }
}

TEST_F(TooltipManagerTest, DismissInsideAHandlerDoesNothingAndShowInsideOneInstallsCleanly) {
  // The handler runs once the dismissal is under way. Its own dismiss call adds nothing, and the
  // show it makes installs B fresh, so B's WillShow follows A's handler and B stays presented.
  manager.show(pages(1), TooltipArrowEdge::leading, TooltipAnchorTarget::widget(anchor), false, false, {}, {}, [this] {
    events << "handler A";
    manager.dismiss();
    show("B", pages(1));
  });
  manager.dismiss();
  EXPECT_EQ(events, (QStringList{"WillShow", "DidHide", "handler A", "WillShow"}));
  EXPECT_TRUE(manager.isPresented());
}

TEST_F(TooltipManagerTest, AnOvertakenCardsCloseLeavesTheNewTooltip) {
  // The completion shows the next step at once (in place); the card's own close that follows its
  // completion belongs to the old step.
  manager.show(pages(1), TooltipArrowEdge::leading, TooltipAnchorTarget::widget(anchor), false, false,
               [this] { show("B", pages(1)); });
  QTest::mouseClick(manager.popoverView()->primaryButton(), Qt::LeftButton);
  EXPECT_TRUE(manager.isPresented());
  // The event list shows that B's in-place show posted nothing, and that the old card's close
  // neither posted DidHide nor dismissed B.
  EXPECT_EQ(events, QStringList{"WillShow"});
}

TEST_F(TooltipManagerTest, ResigningActive) {
  show("A", pages(1));
  // An anchored tooltip is dismissed when the app resigns active. The centred one shown next is
  // treated as tooltip suppression: the resignation is logged to stdout and ignored.
  platform.notifications.post(TooltipNotificationNames::kApplicationDidResignActive);
  EXPECT_EQ(events, (QStringList{"WillShow", "DidHide", "handler A"}));

  events.clear();
  show("B", pages(1), /*centred=*/true);
  ASSERT_TRUE(manager.isPresented());
  // Captures standard output so the log line can be compared exactly.
  testsupport::StdoutCapture out;
  platform.notifications.post(TooltipNotificationNames::kApplicationDidResignActive);
  EXPECT_EQ(out.lines(),
            QStringList{"[ZQ-Mac][TooltipManager] Ignoring app resignation while tooltip suppression active"});
  EXPECT_TRUE(manager.isPresented());
  EXPECT_EQ(events, QStringList{"WillShow"});
  // Centred on the screen.
  EXPECT_NEAR(manager.tooltipWindow()->geometry().center().x(), 640, 1);
}

TEST_F(TooltipManagerTest, SizeReportsPlaceAgainOnlyWhenTheSizeChanged) {
  // A short card measures under the minimum: its report shrinks and re-places the window.
  show("A", pages(1));
  const int before = frameCalls();
  turnLoop();
  // One extra frame call after the turn: the card's size report differed from the size measured at
  // show, so the window was placed again.
  EXPECT_EQ(frameCalls(), before + 1);
  // After re-placement, the manager's current size is the card's reported size.
  EXPECT_EQ(manager.currentContentSize(), manager.popoverView()->reportedSize());
  EXPECT_LT(manager.currentContentSize().height(), 126);
  manager.dismiss();

  // A tall card measures what the manager measured: nothing to do.
  TooltipContent tall = pages(1);
  // Six repetitions make the body tall enough that the card's own measurement equals the
  // manager's, so its report leads to no frame call.
  tall.pages[0].body = QString(QStringLiteral("A sentence that takes up a line or so of the card. ")).repeated(6);
  show("B", tall);
  const int tallBefore = frameCalls();
  ASSERT_GT(manager.currentContentSize().height(), 126);
  turnLoop();
  EXPECT_EQ(frameCalls(), tallBefore);
}

TEST_F(TooltipManagerTest, AnUnplaceableTooltipWaitsHiddenUntilItsAnchorShows) {
  // With its window hidden, the anchor cannot be placed: the tooltip window exists but is not
  // presented, and the one scheduled retry also fails.
  anchorWindow.hide();
  show("A", pages(1));
  ASSERT_TRUE(manager.tooltipWindow());
  EXPECT_FALSE(manager.isPresented());
  platform.scheduler.runPending();  // the one retry
  EXPECT_FALSE(manager.isPresented());
  anchorWindow.show();
  turnLoop();  // the card's size report places it
  EXPECT_TRUE(manager.isPresented());
  // Only one WillShow across waiting and placing, and no DidHide, since the waiting tooltip was
  // never dismissed.
  EXPECT_EQ(events, QStringList{"WillShow"});
}

TEST_F(TooltipManagerTest, AttachedToTheAnchorsWindowAndFollowsItsMoves) {
  show("A", pages(1), false, /*attach=*/true);
  TooltipWindow* window = manager.tooltipWindow();
  EXPECT_EQ(window->attachedParent(), &anchorWindow);
  EXPECT_EQ(window->windowHandle()->transientParent(), anchorWindow.windowHandle());
  turnLoop();
  const QRect before = window->geometry();
  // Moves the anchor window by (40, 25); after a turn, the attached tooltip's top-left has moved
  // by the same offset.
  anchorWindow.move(anchorWindow.pos() + QPoint(40, 25));
  turnLoop();
  EXPECT_EQ(window->geometry().topLeft(), before.topLeft() + QPoint(40, 25));

  // Shown again without attaching: detached.
  show("B", pages(1));
  // Reusing the same window for B clears both the attached parent and the platform window's
  // transient parent.
  EXPECT_FALSE(window->attachedParent());
  EXPECT_FALSE(window->windowHandle()->transientParent());
}

TEST_F(TooltipManagerTest, StatusItemProviderAnchor) {
  // A 24x24 icon at (1200, 0) on the 1280-wide screen; the provider returns it through a reference
  // capture each time it is asked.
  std::optional<QRect> icon = QRect(1200, 0, 24, 24);
  // attach is true, but a provider anchor has no window behind it, so attachedParent stays null as
  // checked below.
  manager.show(pages(1), TooltipArrowEdge::bottom, TooltipAnchorTarget::provider([&icon] { return icon; }), true,
               false);
  ASSERT_TRUE(manager.isPresented());
  // A bottom arrow puts the tooltip under the icon: the icon's top of 0 plus its height of 24
  // gives 24.
  EXPECT_EQ(manager.tooltipWindow()->geometry().top(), 24) << "right under the icon";
  // right() + 1 == 1280 puts the last column at x = 1279, flush with the screen's right edge.
  EXPECT_EQ(manager.tooltipWindow()->geometry().right() + 1, 1280) << "pushed back inside the screen";
  EXPECT_FALSE(manager.tooltipWindow()->attachedParent()) << "no window to attach to";
}

}  // namespace
}  // namespace zq
