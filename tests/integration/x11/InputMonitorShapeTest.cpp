// A panel cut down to a small visible part lets presses on the rest through to whatever lies
// below: the input monitor counts those as another application's (global), and only presses on
// the visible part as ours (local). With a compositor the cut is the input shape alone, without
// one the window's shape; both are checked.
#include <gtest/gtest.h>

#include <QRegion>
#include <QWidget>

#include "platform/desktop/QtPanels.h"
#include "platform/x11/X11InputMonitor.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/X11TestSession.h"

namespace zq {
namespace {

using testsupport::clickAt;
using testsupport::settle;
using testsupport::waitUntil;

const bool kUseDisplay = testsupport::useSessionDisplay();

constexpr std::chrono::milliseconds kPressTimeout{3000};
const QRect kPanelFrame(200, 200, 300, 200);
// The visible part, in the panel's own coordinates: a bar in the middle.
const QRect kVisiblePart(100, 80, 100, 40);

class InputMonitorShape : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(monitor.buttonRecord().available) << "needs scripts/with-x-session";
    platform::PanelStyle style;
    style.bypassesWindowManager = true;
    panels.configure(panel, style);
    panels.setFrame(panel, kPanelFrame);
    panels.cutToRegion(panel, QRegion(kVisiblePart));
    panels.orderFront(panel);
    ASSERT_TRUE(waitUntil([&] { return panel.isVisible(); }, kPressTimeout));
    settle();
  }

  bool compositing = GetParam();
  platform::QtPanels panels{[this] { return compositing; }};
  platform::X11InputMonitor monitor;
  QWidget panel;
  int global = 0;
  int local = 0;
  platform::InputMonitor::Token globalToken =
      monitor.addGlobalMouseDownMonitor([this](const platform::MouseDown&) { ++global; });
  platform::InputMonitor::Token localToken = monitor.addLocalMouseDownMonitor([this](const platform::MouseDown&) {
    ++local;
    return false;
  });
};

TEST_P(InputMonitorShape, PressesBesideTheVisiblePartAreAnotherApplicationsAndOnItOurs) {
  // In the panel's frame, outside its visible part: the press goes to the window below.
  clickAt(kPanelFrame.topLeft() + QPoint(20, 20));
  EXPECT_TRUE(waitUntil([&] { return global == 1; }, kPressTimeout)) << "the press beside the bar went unseen";
  EXPECT_EQ(local, 0);

  clickAt(kPanelFrame.topLeft() + kVisiblePart.center());
  EXPECT_TRUE(waitUntil([&] { return local == 1; }, kPressTimeout)) << "the press on the bar did not reach it";
  EXPECT_EQ(global, 1) << "a press on our own panel counted as another application's";
}

INSTANTIATE_TEST_SUITE_P(Shapes, InputMonitorShape, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("InputShape") : std::string("WindowShape");
                         });

}  // namespace
}  // namespace zq
