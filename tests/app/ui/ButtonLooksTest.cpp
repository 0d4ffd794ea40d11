/*
 * Pins the opacity and scale tables of the subtle, prominent and icon button looks for
 * combinations of enabled, pressed, hovered and active, calling them as pure functions with no
 * widget shown.
 */
#include <gtest/gtest.h>

#include "app/ui/IconButton.h"
#include "app/ui/ProminentButtonStyle.h"
#include "app/ui/SubtleButtonStyle.h"

namespace zq {
namespace {

struct SubtleCase {
  const char* name;
  SubtleButtonStyle style;
  bool enabled, pressed, hovered;
  qreal expected;
};

TEST(ButtonLooks, SubtleBackgroundForEveryState) {
  const SubtleButtonStyle plain;
  SubtleButtonStyle active;
  active.isActive = true;
  SubtleButtonStyle strongIdle;
  strongIdle.idleOpacity = 0.2;
  // A copy of strongIdle with only isActive changed, so the two idle 0.2 rows differ in that flag
  // alone.
  SubtleButtonStyle strongIdleActive = strongIdle;
  strongIdleActive.isActive = true;
  SubtleButtonStyle strongPressActive = active;
  strongPressActive.pressedOpacity = 0.3;
  // Disabled gives 0.03 whatever else is set. Otherwise pressed beats hovered beats idle (0.1,
  // 0.08, 0.05), and active raises these to 0.18, 0.14 and 0.12. A larger custom opacity beats the
  // active value: idle 0.2 stays 0.2 over 0.12, and pressed 0.3 stays 0.3 over 0.18.
  const SubtleCase cases[] = {
      {"disabled", plain, false, false, false, 0.03},
      {"disabled pressed hovered", plain, false, true, true, 0.03},
      {"disabled active", active, false, true, true, 0.03},
      {"idle", plain, true, false, false, 0.05},
      {"hovered", plain, true, false, true, 0.08},
      {"pressed", plain, true, true, false, 0.1},
      {"pressed wins over hover", plain, true, true, true, 0.1},
      {"active idle", active, true, false, false, 0.12},
      {"active hovered", active, true, false, true, 0.14},
      {"active pressed", active, true, true, true, 0.18},
      {"idle 0.2", strongIdle, true, false, false, 0.2},
      {"idle 0.2 active keeps the larger", strongIdleActive, true, false, false, 0.2},
      {"pressed 0.3 active keeps the larger", strongPressActive, true, true, false, 0.3},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.style.backgroundOpacity(c.enabled, c.pressed, c.hovered), c.expected) << c.name;
  }
}

TEST(ButtonLooks, SubtleDefaultsAndLabel) {
  const SubtleButtonStyle style;
  EXPECT_FALSE(style.isActive);
  EXPECT_EQ(style.verticalPadding, 4);
  EXPECT_EQ(style.horizontalPadding, 16);
  EXPECT_EQ(style.cornerRadius, 5);
  EXPECT_DOUBLE_EQ(SubtleButtonStyle::labelOpacity(true), 1.0);
  EXPECT_DOUBLE_EQ(SubtleButtonStyle::labelOpacity(false), 0.1);
  EXPECT_DOUBLE_EQ(SubtleButtonStyle::buttonOpacity(true), 1.0);
  EXPECT_DOUBLE_EQ(SubtleButtonStyle::buttonOpacity(false), 0.1);
}

TEST(ButtonLooks, ProminentBackgroundLabelAndScale) {
  struct Case {
    bool enabled, pressed, hovered;
    qreal background, scale;
  };
  // Enabled gives 1.0 idle, 0.9 hovered, and 0.85 with a 0.98 scale when pressed, with pressed
  // beating hovered. Disabled is 0.1 at scale 1.0 whatever the other flags are.
  const Case cases[] = {
      {true, false, false, 1.0, 1.0}, {true, false, true, 0.9, 1.0},   {true, true, false, 0.85, 0.98},
      {true, true, true, 0.85, 0.98}, {false, false, false, 0.1, 1.0}, {false, false, true, 0.1, 1.0},
      {false, true, false, 0.1, 1.0}, {false, true, true, 0.1, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "enabled=" << c.enabled << " pressed=" << c.pressed << " hovered=" << c.hovered);
    EXPECT_DOUBLE_EQ(ProminentButtonStyle::backgroundOpacity(c.enabled, c.pressed, c.hovered), c.background);
    EXPECT_DOUBLE_EQ(ProminentButtonStyle::scale(c.enabled, c.pressed), c.scale);
  }
  EXPECT_DOUBLE_EQ(ProminentButtonStyle::labelOpacity(true), 1.0);
  EXPECT_DOUBLE_EQ(ProminentButtonStyle::labelOpacity(false), 0.1);
}

TEST(ButtonLooks, IconButtonBackgroundAndIcon) {
  struct Case {
    bool disabled, active, hovered;
    qreal background;
  };
  // Disabled rows are all 0. When enabled, hovered gives 0.1, active gives 0.15, and both together
  // give 0.25, the sum of the two.
  const Case cases[] = {
      {false, false, false, 0.0}, {false, false, true, 0.1}, {false, true, false, 0.15}, {false, true, true, 0.25},
      {true, false, false, 0.0},  {true, false, true, 0.0},  {true, true, false, 0.0},   {true, true, true, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "disabled=" << c.disabled << " active=" << c.active << " hovered=" << c.hovered);
    EXPECT_DOUBLE_EQ(IconButton::backgroundOpacity(c.disabled, c.active, c.hovered), c.background);
  }
  // The argument is the disabled flag, so true dims the icon to 0.1.
  EXPECT_DOUBLE_EQ(IconButton::iconOpacity(false), 1.0);
  EXPECT_DOUBLE_EQ(IconButton::iconOpacity(true), 0.1);
}

}  // namespace
}  // namespace zq
