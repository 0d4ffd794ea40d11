/*
 * Checks the loader indicator that showLoader places beside the selection. The selection rectangle
 * arrives in accessibility (top-down) space, is converted to the bottom-up screen space used in
 * the log lines, and ends as a top-left Qt geometry. The tests cover the logged sequence of show,
 * clear, position and shown lines; the fallback to the pointer for a caret-sized rectangle;
 * replacement of an earlier loader; an abort when there is no screen; and placement on a second
 * screen.
 */
#include "app/rewrite/LoaderView.h"
#include "tests/app/rewrite/OverlayFixture.h"
#include "tests/support/StdoutCapture.h"

using zq::ax::Rect;
using zq::testsupport::StdoutCapture;

namespace {

using LoaderTest = zq::testsupport::OverlayFixture;

TEST_F(LoaderTest, SitsAboveTheSelectionIgnoringClicksAndBypassingTheWindowManager) {
  StdoutCapture out;
  // Accessibility space: 440 down from the top of the 900-point screen.
  engine->showLoader(Rect{700, 440, 40, 20});
  ASSERT_TRUE(engine->loaderWindow());
  // The selection centre is at x 720, so the 36-wide loader starts at 720 - 18 = 702. In bottom-up
  // space the selection's top is 900 - 440 = 460, and sitting 12 above it gives frameY 472. Back
  // in Qt space that is 900 - 472 - 12 = 416.
  EXPECT_EQ(engine->loaderWindow()->geometry(), QRect(702, 900 - 472 - 12, 36, 12));
  const zq::platform::PanelStyle style = zq::platform::Panels::styleOf(*engine->loaderWindow());
  EXPECT_TRUE(style.ignoresMouseEvents);
  EXPECT_TRUE(style.bypassesWindowManager);
  EXPECT_EQ(style.level, 24);
  const QStringList lines = out.lines();
  // Both anchor and mouse read (720, 450): that is the selection's centre, and the fixture's
  // pointer is also there. existing=0 because no loader was up yet.
  EXPECT_EQ(lines.value(0), "[ZQ-Mac][Overlay] loader=show rect=x=700.0 y=440.0 w=40.0 h=20.0");
  EXPECT_EQ(lines.value(1), "[ZQ-Mac][Overlay] loader=clear existing=0");
  EXPECT_EQ(lines.value(2),
            "[ZQ-Mac][Overlay] loader=position source=selectionRect anchorX=720.0 anchorY=450.0 mouseX=720.0 "
            "mouseY=450.0 screen=main");
  EXPECT_EQ(lines.value(3), "[ZQ-Mac][Overlay] loader=shown frameX=702.0 frameY=472.0 level=24 visible=1");
  auto* view = qobject_cast<zq::LoaderView*>(engine->loaderWindow()->content());
  ASSERT_TRUE(view);
  // The 24 x 6 indicator sits inside the 36 x 12 panel.
  EXPECT_EQ(view->indicatorFrame().size(), QSize(24, 6));
}

TEST_F(LoaderTest, ACaretRectangleFallsBackToThePointerWithItsLine) {
  StdoutCapture out;
  // A 1-point-wide rectangle is caret-shaped and fails validation, so the pointer is used instead.
  // The loader goes 12 under the pointer at 450 + 12 = 462, centred at 720 - 18 = 702.
  engine->showLoader(Rect{700, 440, 1, 20});
  EXPECT_TRUE(out.lines().contains("[ZQ-Mac][Overlay] loader=anchorFallback reason=invalidSelectionRect"));
  // 12 under the pointer (720, 450 from the top), centred on it.
  EXPECT_EQ(engine->loaderWindow()->geometry(), QRect(702, 462, 36, 12));

  StdoutCapture none;
  // With no rectangle at all, nothing is logged as a fallback. existing=1 because the previous
  // loader is still shown.
  engine->showLoader(std::nullopt);
  EXPECT_TRUE(none.lines().filter("anchorFallback").isEmpty());
  EXPECT_TRUE(none.lines().contains("[ZQ-Mac][Overlay] loader=clear existing=1"));
}

TEST_F(LoaderTest, TwoShowsLeaveOneLoaderAndNoScreenAborts) {
  engine->showLoader(Rect{700, 440, 40, 20});
  QWidget* first = engine->loaderWindow();
  engine->showLoader(Rect{100, 100, 40, 20});
  // A second show builds a new window and takes the old one out of the front.
  EXPECT_NE(engine->loaderWindow(), first);
  EXPECT_FALSE(panels.isFront(first));

  // With no screens the show aborts, leaves no loader and logs the reason.
  screens.clear();
  StdoutCapture out;
  engine->showLoader(std::nullopt);
  EXPECT_FALSE(engine->loaderWindow());
  EXPECT_TRUE(out.lines().contains("[ZQ-Mac][Overlay] loader=show abort reason=noScreen"));
}

TEST_F(LoaderTest, ASelectionOnASecondScreenShowsTheLoaderThere) {
  screens.addScreen(QStringLiteral("second"), QRect(1440, -180, 1920, 1080));
  engine->showLoader(Rect{3330, 500, 20, 20});
  // The centre x 3340 - 18 = 3322 would pass the limit 16 in from the screen's right edge: 3360 -
  // 16 - 36 = 3308. The top sits 12 above the selection's top for a 12-high panel: 500 - 24.
  EXPECT_EQ(engine->loaderWindow()->geometry(), QRect(3308, 500 - 24, 36, 12));
  // clearAll also removes the loader.
  engine->clearAll();
  EXPECT_FALSE(engine->loaderWindow());
}

}  // namespace
