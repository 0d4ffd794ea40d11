/*
 * Runs the post-onboarding tooltip tour against a real trayer panel, once along the top edge and
 * once along the bottom, with the edge name as the test parameter. The fixture's SetUp starts
 * trayer itself with the chosen edge. The test waits until the tray reports the icon inside the
 * panel band at that edge. It then builds a TooltipManager and a TooltipChainManager over the
 * fixture's virtual scheduler and the desktop's real screens, starts the chain and checks which
 * way the card's arrow points and where the card sits against the icon.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/tooltips/TooltipChainManager.h"
#include "app/tooltips/TooltipFlowContent.h"
#include "app/tooltips/TooltipManager.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/desktop/QtStatusItem.h"
#include "tests/app/shell/StatusMenuFixture.h"
#include "tests/integration/tray/TrayerFixture.h"
#include "tests/support/QtPrinters.h"

namespace zq::statusmenutest {
namespace {

// The post-onboarding tour against a real tray: the status item's anchor is the icon's geometry
// as the tray reports it, and the card sits under an icon in a top panel and over one in a bottom
// panel.
class TrayTourTest : public TrayerFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Replaces TrayerFixture's SetUp, so trayer is started once, with the edge option appended after
  // the fixture's own options.
  void SetUp() override { startTrayer({"--transparent", "false", "--edge", GetParam()}); }
};

TEST_P(TrayTourTest, TheFirstTourStepPointsAtTheTrayIcon) {
  const bool atTop = QString::fromLatin1(GetParam()) == QLatin1String("top");
  StatusMenuFixture f;
  platform::QtStatusItem item;
  platform::QtScreens screens;
  platform::QtPanels panels([] { return false; });
  f.services.statusItem = &item;
  f.services.screens = &screens;
  f.setUp();
  const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  const auto inPanel = [&] {
    const auto geometry = item.iconGeometry();
    if (!geometry || geometry->left() <= 0) return false;
    // For a bottom panel the icon's last row must fall in the bottom 24 rows: on a 1080-row
    // screen, bottom() must be at least 1056.
    return atTop ? geometry->top() < kPanelHeight : geometry->bottom() >= screenHeight - kPanelHeight;
  };
  ASSERT_TRUE(QTest::qWaitFor(inPanel, kTrayTimeoutMs)) << "icon not embedded in the panel";
  const QRect icon = *item.iconGeometry();

  TooltipManager tooltips{{&f.platform.scheduler, &f.platform.notifications, &screens, &panels}};
  TooltipChainManager chains{{&f.platform.scheduler, &screens, &tooltips, &f.tooltipAnchors, {}, {}}};
  TooltipChainManager::Options tour;
  // With no initial delay the first step is already due, so running the pending tasks presents it
  // without advancing the virtual clock.
  tour.initialDelay = platform::Millis(0);
  chains.startChain({tooltipFlowContent(TooltipFlow::postOnboarding)}, tour);
  f.platform.scheduler.runPending();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tooltips.isPresented(); }, kEventTimeoutMs));
  EXPECT_EQ(tooltips.currentArrowEdge(), atTop ? TooltipArrowEdge::bottom : TooltipArrowEdge::top);
  const QRect card = tooltips.tooltipWindow()->geometry();
  if (atTop) {
    EXPECT_GE(card.top(), icon.bottom()) << "under the icon";
  } else {
    EXPECT_LE(card.bottom(), icon.top()) << "over the icon";
  }
  // The card's centre may drift from the icon's centre by up to half the card's width: a 300-pixel
  // card allows 150 pixels either way.
  EXPECT_LE(std::abs(card.center().x() - icon.center().x()), card.width() / 2) << "beside the icon";
  tooltips.dismiss();
}

INSTANTIATE_TEST_SUITE_P(Panels, TrayTourTest, ::testing::Values("top", "bottom"));

}  // namespace
}  // namespace zq::statusmenutest
