/*
 * Checks the panel the overlay engine shows when there is no selection, on the OverlayFixture's
 * fakes and virtual scheduler. The show helper opens the panel with three callbacks that only
 * count their calls, and view() reaches its content as a NoSelectionView. The tests cover which
 * button is prominent with and without clipboard text, placement on the pointer's screen with its
 * logged front line, the 2500 ms timeout and how hovering holds it, outside presses closing it
 * without being swallowed, and a second show replacing the first panel along with its monitors and
 * timer.
 */
#include <QEnterEvent>
#include <QWindow>

#include "app/rewrite/NoSelectionView.h"
#include "app/rewrite/OverlayButton.h"
#include "tests/app/rewrite/OverlayFixture.h"
#include "tests/support/StdoutCapture.h"

using zq::NoSelectionView;
using zq::platform::Millis;
using zq::testsupport::StdoutCapture;

namespace {

class NoSelectionTest : public zq::testsupport::OverlayFixture {
 protected:
  // Each call shows the panel again. The lambdas count the use-clipboard, try-again and settings
  // handlers in that order, so a test can prove which handler a click reached.
  void show(bool clipboard) {
    engine->showNoSelection(
        clipboard, true, [this] { ++useClipboardCount; }, [this] { ++tryAgainCount; }, [this] { ++settingsCount; });
  }
  // Yields null when no panel is open, so tests can call it after a close. qobject_cast also gives
  // null if the content is some other widget.
  NoSelectionView* view() {
    return engine->noSelectionWindow() ? qobject_cast<NoSelectionView*>(engine->noSelectionWindow()->content())
                                       : nullptr;
  }
  int useClipboardCount = 0;
  int tryAgainCount = 0;
  int settingsCount = 0;
};

// With no clipboard text there is no use-clipboard button and Ok carries the prominence. Clipboard
// text adds the button, moves the prominence to it, and gives a 300-wide view.
TEST_F(NoSelectionTest, ButtonsFollowTheClipboard) {
  show(false);
  ASSERT_TRUE(view());
  EXPECT_FALSE(view()->useClipboardButton());
  EXPECT_TRUE(view()->okButton()->isProminent());

  show(true);
  ASSERT_TRUE(view()->useClipboardButton());
  EXPECT_TRUE(view()->useClipboardButton()->isProminent());
  EXPECT_FALSE(view()->okButton()->isProminent());
  EXPECT_EQ(view()->width(), 300);

  // Clicking use-clipboard only runs the handler and leaves the panel open. Ok closes the panel
  // without touching the other counters.
  view()->useClipboardButton()->click();
  EXPECT_EQ(useClipboardCount, 1);
  EXPECT_TRUE(engine->noSelectionWindow()) << "the caller's handler closes it";
  view()->okButton()->click();
  EXPECT_FALSE(engine->noSelectionWindow());
  EXPECT_EQ(tryAgainCount, 0) << "Ok only closes";
  EXPECT_EQ(settingsCount, 0);
}

// The cursor at (2000, 300) lies on the second screen, whose frame is x 1440..3360 and y 0..1080.
// The centre is therefore expected at 1440 + 960 = 2400 and 1080 / 2 = 540, within 1 for rounding.
TEST_F(NoSelectionTest, CentredOnThePointerScreenWithItsFrontLine) {
  screens.addScreen(QStringLiteral("second"), QRect(1440, 0, 1920, 1080));
  screens.setCursorTopLeft(QPointF(2000, 300));
  // The capture starts before show so that the logged front line is caught.
  StdoutCapture out;
  show(false);
  const QRect frame = engine->noSelectionWindow()->geometry();
  EXPECT_NEAR(frame.center().x(), 1440 + 960, 1);
  EXPECT_NEAR(frame.center().y(), 540, 1);
  EXPECT_TRUE(
      out.lines().contains("[ZQ-Mac][Overlay] noSelection=front level=3 behavior=258 "
                           "frontApp=org.example.Editor"));
  // Unlike the loader, this panel stays under window-manager control.
  EXPECT_FALSE(zq::platform::Panels::styleOf(*engine->noSelectionWindow()).bypassesWindowManager);
}

TEST_F(NoSelectionTest, TimesOutAfter2500MsUnlessHovered) {
  StdoutCapture out;
  show(false);
  // The panel is still open at 2499 ms and closed at 2500 ms, so the deadline is exactly 2500. The
  // close must log the timeout line first and the close line directly after it. It must also
  // remove both click monitors.
  platform.scheduler.advance(Millis(2499));
  EXPECT_TRUE(engine->noSelectionWindow());
  platform.scheduler.advance(Millis(1));
  EXPECT_FALSE(engine->noSelectionWindow());
  const QStringList lines = out.lines();
  const int timeout = lines.indexOf("[ZQ-Mac][Overlay] noSelection=timeout");
  ASSERT_GE(timeout, 0);
  EXPECT_EQ(lines.value(timeout + 1), "[ZQ-Mac][Overlay] noSelection=close");
  EXPECT_EQ(monitor.globalMonitorCount(), 0u);
  EXPECT_EQ(monitor.localMonitorCount(), 0u);

  // X sends an enter when the panel is mapped under a pointer at rest: that alone is no hover.
  show(false);
  // The enter event is sent at panel-local (5, 5) and nothing else follows. The timer stays armed,
  // and the full 2500 ms still closes the panel.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(view(), &enter);
  EXPECT_TRUE(engine->hasNoSelectionTimer());
  platform.scheduler.advance(Millis(2500));
  EXPECT_FALSE(engine->noSelectionWindow()) << "a pointer that never moved does not hold it open";

  // A motion inside, over the panel or over one of its buttons, holds it until the pointer leaves.
  for (const bool overButton : {false, true}) {
    SCOPED_TRACE(overButton ? "over a button" : "over the panel");
    show(false);
    // show(false) built a new panel, so the same enter event is sent to it.
    QCoreApplication::sendEvent(view(), &enter);
    // value(0) gives null when the view has no buttons, and the ASSERT below catches that.
    QWidget* target = overButton ? static_cast<QWidget*>(view()->findChildren<QAbstractButton*>().value(0)) : view();
    ASSERT_TRUE(target);
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Motion after the enter cancels the timer. Even 10000 virtual ms then leave the panel open.
    QCoreApplication::sendEvent(target, &move);
    EXPECT_FALSE(engine->hasNoSelectionTimer());
    platform.scheduler.advance(Millis(10000));
    EXPECT_TRUE(engine->noSelectionWindow()) << "stays while the pointer is over it";
    // The Leave event rearms the full 2500 ms: the panel is open at 2499 ms and closed at 2500 ms.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view(), &leave);
    platform.scheduler.advance(Millis(2499));
    EXPECT_TRUE(engine->noSelectionWindow());
    platform.scheduler.advance(Millis(1));
    EXPECT_FALSE(engine->noSelectionWindow());
  }
}

TEST_F(NoSelectionTest, ClicksOutsideCloseAndAreAlwaysDelivered) {
  show(false);
  QWindow* panel = engine->noSelectionWindow()->windowHandle();
  ASSERT_TRUE(panel);
  // pressLocal returns whether the press was swallowed. A press on the panel's own window is not
  // swallowed and keeps the panel open.
  EXPECT_FALSE(monitor.pressLocal(panel, QPointF(10, 10)));
  EXPECT_TRUE(engine->noSelectionWindow()) << "a press inside keeps it";

  QWindow other;
  // A press on any other window closes the panel but still reaches that window.
  EXPECT_FALSE(monitor.pressLocal(&other, QPointF(10, 10), true)) << "never swallowed";
  EXPECT_FALSE(engine->noSelectionWindow());

  show(false);
  // A global press closes the panel and removes its global monitor.
  monitor.pressGlobal(QPointF(5, 5));
  EXPECT_FALSE(engine->noSelectionWindow());
  EXPECT_EQ(monitor.globalMonitorCount(), 0u);
}

TEST_F(NoSelectionTest, ShowingAgainClosesTheFirstPanelBeforeShowing) {
  show(false);
  StdoutCapture out;
  show(true);
  const QStringList lines = out.lines();
  // The first panel's close line is logged before the second panel's show line. Each monitor count
  // stays at 1, so the old monitors were removed rather than stacked.
  EXPECT_LT(lines.indexOf("[ZQ-Mac][Overlay] noSelection=close"), lines.indexOf("[ZQ-Mac][Overlay] noSelection=show"));
  EXPECT_EQ(monitor.globalMonitorCount(), 1u);
  EXPECT_EQ(monitor.localMonitorCount(), 1u);
  StdoutCapture later;
  // Only one timeout fires after 2500 ms, which shows the first panel's timer was cancelled.
  platform.scheduler.advance(Millis(2500));
  EXPECT_EQ(later.lines().filter("noSelection=timeout").size(), 1) << "one timer";

  StdoutCapture quiet;
  // The timeout already closed the panel, so this close must be a silent no-op.
  engine->closeNoSelection();
  EXPECT_TRUE(quiet.lines().isEmpty()) << "closing a closed panel writes nothing";
}

}  // namespace
