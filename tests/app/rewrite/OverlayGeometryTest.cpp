/*
 * Checks the pure placement rules in OverlayGeometry with value tables and FakeScreens. The rules
 * cover the review window's preferred size against a screen's visible frame, centring that frame
 * and keeping it inside the screen, the one transform from accessibility (top-down) to bottom-up
 * screen space, rejecting unusable selection rectangles, and the loader's origin around a
 * selection or the pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/rewrite/OverlayGeometry.h"
#include "platform/testing/FakeScreens.h"

using zq::OverlayGeometry;
using zq::ax::Rect;
using zq::platform::ScreenInfo;
using zq::platform::testing::FakeScreens;
using Source = OverlayGeometry::LoaderSource;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The frame is 25 points taller than the visible area, and both start at the origin.
ScreenInfo screenWithVisible(double width, double height) {
  return ScreenInfo{QStringLiteral("s"), QRectF(0, 0, width, height + 25), QRectF(0, 0, width, height)};
}

TEST(ReviewSizeRule, Table) {
  struct Case {
    const char* name;
    QSizeF fitting;
    std::optional<ScreenInfo> screen;
    QSizeF expected;
  };
  // The cases pin the rule. Content up to 480 wide gets width 480 whatever the screen, and wide
  // content is capped at 850. Height follows the content up to the visible height minus 80 (875 -
  // 80 = 795) and is never below 0 (60 - 80 gives 0). Zero, NaN or zero-height fitting falls back
  // to 480 x 320. Without a screen the height is not capped.
  const Case cases[] = {
      {"narrow content on a laptop screen", {300, 400}, screenWithVisible(1440, 875), {480, 400}},
      {"tall content stops 80 short of the visible height", {300, 2000}, screenWithVisible(1440, 875), {480, 795}},
      {"visible width 500 still gives 480", {300, 200}, screenWithVisible(500, 875), {480, 200}},
      {"visible width 400 still gives 480", {300, 200}, screenWithVisible(400, 875), {480, 200}},
      {"wide content is capped at 850", {3000, 200}, screenWithVisible(2560, 1400), {850, 200}},
      {"zero fitting size", {0, 0}, screenWithVisible(1440, 875), {480, 320}},
      {"fitting height zero replaces both", {700, 0}, screenWithVisible(1440, 875), {480, 320}},
      {"not finite", {kNaN, 300}, screenWithVisible(1440, 875), {480, 320}},
      {"no screen: 850 wide at most, height unbounded", {3000, 5000}, std::nullopt, {850, 5000}},
      {"visible frame shorter than the margin", {300, 200}, screenWithVisible(1440, 60), {480, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverlayGeometry::preferredReviewSize(c.fitting, c.screen), c.expected) << c.name;
  }
}

TEST(ReviewFrame, CentredThenKeptInsideWithBottomAndLeftWinning) {
  const ScreenInfo laptop{QStringLiteral("main"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)};
  // Centring gives (1440 - 480) / 2 = 480 and (875 - 400) / 2 = 237.5.
  EXPECT_EQ(OverlayGeometry::deferredReviewFrame({480, 400}, laptop), QRectF(480, 237.5, 480, 400));

  // 480 wide on a 400-point visible frame: the left edge sits on the visible left edge and the
  // window reaches 80 past the right edge.
  const ScreenInfo narrow{QStringLiteral("n"), QRectF(100, 0, 400, 700), QRectF(100, 0, 400, 675)};
  // Centring would give 100 + (400 - 480) / 2 = 60, left of the visible edge at 100. The left edge
  // is pulled to 100, and the window ends at 580.
  const QRectF frame = OverlayGeometry::deferredReviewFrame({480, 300}, narrow);
  EXPECT_EQ(frame.x(), 100);
  EXPECT_EQ(frame.x() + frame.width(), 580);

  // Taller than the visible frame: the bottom edge wins.
  const QRectF tall = OverlayGeometry::deferredReviewFrame({480, 900}, laptop);
  // Centring gives (875 - 900) / 2 = -12.5, which is clamped up to the visible frame's y of 0.
  EXPECT_EQ(tall.y(), 0);

  EXPECT_EQ(OverlayGeometry::deferredReviewFrame({480, 320}, std::nullopt), QRectF(200, 200, 480, 320));
  EXPECT_EQ(OverlayGeometry::initialReviewOrigin({480, 320}, std::nullopt), QPointF(200, 200));
}

TEST(AccessibilityConversion, OneTransformForEveryScreen) {
  FakeScreens screens;
  EXPECT_EQ(OverlayGeometry::convertAccessibilityRectToScreen(screens, Rect{10, 100, 50, 20}), QRectF(10, 100, 50, 20))
      << "no screen: unchanged";

  screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1440, 900));
  // On the 900-high main screen y becomes 900 - 100 - 20 = 780.
  EXPECT_EQ(OverlayGeometry::convertAccessibilityRectToScreen(screens, Rect{10, 100, 50, 20}), QRectF(10, 780, 50, 20));

  // A taller second screen whose bottom is level with the main one's: its top is 180 above.
  // Text 500 down from the main screen's top is 380 above the main screen's bottom, whichever
  // screen shows it.
  screens.addScreen(QStringLiteral("tall"), QRect(1440, -180, 1920, 1080));
  // The main screen's height still sets the transform: 900 - 500 - 20 = 380.
  EXPECT_EQ(OverlayGeometry::convertAccessibilityRectToScreen(screens, Rect{1500, 500, 40, 20}),
            QRectF(1500, 380, 40, 20));
  // The Qt rectangle's top -180 plus its height 1080 reaches 900, level with the main screen's
  // bottom. In bottom-up space the stored frame therefore starts at y 0.
  EXPECT_EQ(screens.screens().at(1).frame, QRectF(1440, 0, 1920, 1080));

  // A second screen level with the main one at the top gives the main screen's numbers.
  FakeScreens level;
  level.addScreen(QStringLiteral("main"), QRect(0, 0, 1440, 900));
  level.addScreen(QStringLiteral("level"), QRect(1440, 0, 1920, 1080));
  EXPECT_EQ(OverlayGeometry::convertAccessibilityRectToScreen(level, Rect{1500, 100, 50, 20}),
            QRectF(1500, 780, 50, 20));
  // toTopLeft inverts the conversion.
  EXPECT_EQ(level.toTopLeft(QRectF(1500, 780, 50, 20)), QRectF(1500, 100, 50, 20));
}

TEST(ValidatedScreenRect, RejectsThinNonFiniteAndOffScreenRectangles) {
  FakeScreens screens;
  screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1440, 900));
  // 2 x 2 passes, so the minimum size of 2 is inclusive on both sides.
  EXPECT_TRUE(OverlayGeometry::validatedScreenRect(screens, Rect{100, 100, 2, 2}, 2));
  EXPECT_FALSE(OverlayGeometry::validatedScreenRect(screens, std::nullopt, 2));
  EXPECT_FALSE(OverlayGeometry::validatedScreenRect(screens, Rect{100, 100, 1, 20}, 2)) << "caret";
  EXPECT_FALSE(OverlayGeometry::validatedScreenRect(screens, Rect{100, 100, 40, 1.5}, 2));
  EXPECT_FALSE(OverlayGeometry::validatedScreenRect(screens, Rect{kNaN, 100, 40, 20}, 2));
  // The midpoint x 3020 lies outside the only screen, which spans 0..1440.
  EXPECT_FALSE(OverlayGeometry::validatedScreenRect(screens, Rect{3000, 100, 40, 20}, 2)) << "midpoint on no screen";
}

TEST(LoaderPlacement, Table) {
  const QRectF main(0, 0, 1440, 900);
  const QRectF narrow(0, 0, 50, 900);
  const QRectF second(1440, -180, 1920, 1080);
  struct Case {
    const char* name;
    Source source;
    std::optional<QRectF> selection;
    QPointF mouse;
    QRectF frame;
    QPointF expected;
  };
  const QRectF middle(700, 440, 40, 20);
  const QRectF nearTop(700, 860, 40, 20);
  // The loader is 36 x 12, with a 12 gap and a 16 margin from the screen edges. Middle: the
  // selection's top is 460, and 460 + 12 = 472. Near the top: 880 + 24 = 904 would pass 900, so it
  // goes below at 860 - 24 = 836. Pointer: 450 - 24 = 426; near the bottom 20 - 24 is negative, so
  // it goes above at 32. The edges clamp to 16 and to 1440 - 52 = 1388. On the narrow screen the
  // right limit 50 - 52 = -2 beats the left limit. On the second screen 3342 is clamped to 3360 -
  // 52 = 3308, and the y is 120 + 12 = 132.
  const Case cases[] = {
      {"middle: 12 above the selection, centred", Source::selectionRect, middle, {0, 0}, main, {702, 472}},
      {"near the top: 12 below the selection", Source::selectionRect, nearTop, {0, 0}, main, {702, 836}},
      {"pointer: 12 below it, centred", Source::mouse, std::nullopt, {720, 450}, main, {702, 426}},
      {"pointer near the bottom: 12 above it", Source::mouse, std::nullopt, {720, 20}, main, {702, 32}},
      {"left edge", Source::mouse, std::nullopt, {20, 450}, main, {16, 426}},
      {"right edge", Source::mouse, std::nullopt, {1430, 450}, main, {1388, 426}},
      {"narrow screen: the right limit wins", Source::mouse, std::nullopt, {25, 450}, narrow, {-2, 426}},
      {"second screen, clamped to its frame",
       Source::selectionRect,
       QRectF(3350, 100, 20, 20),
       {0, 0},
       second,
       {3308, 132}},
  };
  for (const Case& c : cases) {
    // The anchor is the selection's centre only when the source is selectionRect and a selection
    // exists; otherwise it is the pointer.
    const QPointF anchor = c.selection && c.source == Source::selectionRect ? c.selection->center() : c.mouse;
    EXPECT_EQ(OverlayGeometry::loaderOrigin(c.source, anchor, c.selection, c.mouse, c.frame), c.expected) << c.name;
  }
}

}  // namespace
