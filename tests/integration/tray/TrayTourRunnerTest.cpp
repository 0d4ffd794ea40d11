#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "app/shell/AppDelegate.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/desktop/QtStatusItem.h"
#include "platform/x11/XTestPointer.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/integration/tray/TrayerFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestSession.h"

namespace zq::statusmenutest {
namespace {

using platform::Millis;

// The whole delegate against a real tray: its status item, screens, panels and pointer are the
// desktop's own; time is virtual.
class TrayTourRunnerTest : public TrayerFixture {
 protected:
  void startDelegate() {
    f.platform.preferences.setBool(AppDelegate::kHasSeenOnboardingKey, true);
    AppDelegateServices services = f.services();
    services.statusMenu.statusItem = &item;
    services.statusMenu.screens = &screens;
    services.screens = &screens;
    services.panels = &panels;
    services.pointer = &pointer;
    services.statusItemAnchor = [this]() -> std::optional<StatusItemAnchor> {
      const std::optional<QRect> geometry = item.iconGeometry();
      if (!geometry) return std::nullopt;
      return StatusItemAnchor::fromTrayGeometry(*geometry, screens);
    };
    delegate = std::make_unique<AppDelegate>(std::move(services));
    shelltest::StdoutCapture quiet;
    delegate->performStartup();
    f.platform.scheduler.advance(Millis(200));
  }

  // The icon once the panel along the top holds it and has stopped moving it: the panel may still
  // be laying its icons out (an earlier test's icon leaving it, say), and a reveal aimed at a place
  // the icon is leaving misses it.
  std::optional<QRect> embeddedIcon() {
    const auto inPanel = [&] {
      const auto geometry = item.iconGeometry();
      return geometry && geometry->left() > 0 && geometry->top() < kPanelHeight;
    };
    if (!QTest::qWaitFor(inPanel, kTrayTimeoutMs)) return std::nullopt;
    std::optional<QRect> before = item.iconGeometry();
    const auto stays = [&] {
      testsupport::settle();
      const std::optional<QRect> now = item.iconGeometry();
      const bool still = inPanel() && now == before;
      before = now;
      return still;
    };
    if (!QTest::qWaitFor(stays, kTrayTimeoutMs)) return std::nullopt;
    return before;
  }

  shelltest::ShellFixture f;
  platform::QtStatusItem item;
  platform::QtScreens screens;
  platform::QtPanels panels{[] { return false; }};
  platform::XTestPointer pointer;
  std::unique_ptr<AppDelegate> delegate;
};

TEST_F(TrayTourRunnerTest, ThePostOnboardingTourSitsUnderTheTrayIconAndTakesNoFocus) {
  startDelegate();
  const std::optional<QRect> icon = embeddedIcon();
  ASSERT_TRUE(icon) << "icon not embedded in the panel";
  // A window of the person's with the focus, which the tour must leave where it is.
  QWidget focused;
  focused.setWindowTitle(QStringLiteral("person's window"));
  focused.setGeometry(200, 300, 400, 300);
  focused.show();
  focused.activateWindow();
  const QString focusedId = QString::number(focused.winId());
  ASSERT_TRUE(QTest::qWaitFor([&] { return testsupport::activeWindow() == focusedId; }, kEventTimeoutMs));
  testsupport::settle();
  const QString activeBefore = testsupport::activeWindow();

  shelltest::StdoutCapture out;
  delegate->showTooltipFlow({TooltipFlow::postOnboarding});
  f.platform.scheduler.advance(Millis(450));
  TooltipManager& tooltips = delegate->tooltipManager();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tooltips.isPresented(); }, kEventTimeoutMs));
  testsupport::settle();

  EXPECT_EQ(tooltips.currentArrowEdge(), TooltipArrowEdge::bottom);
  const QRect card = tooltips.tooltipWindow()->geometry();
  EXPECT_GE(card.top(), icon->bottom()) << "under the icon";
  EXPECT_LE(card.top() - icon->bottom(), 40) << "against the icon";
  EXPECT_LE(std::abs(card.center().x() - icon->center().x()), card.width() / 2) << "beside the icon";
  EXPECT_EQ(testsupport::activeWindow(), activeBefore) << "the tour took the focus";
  EXPECT_EQ(f.platform.preferences.boolValue(AppDelegate::kHasSeenPostOnboardingTooltipKey), true);
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  testsupport::Screenshots::save(screen, QStringLiteral("tour-runner-tray-x11"));
  tooltips.dismiss();
}

TEST_F(TrayTourRunnerTest, TheRevealMovesTheRealPointerOntoThePanelEdge) {
  startDelegate();
  const std::optional<QRect> icon = embeddedIcon();
  ASSERT_TRUE(icon) << "icon not embedded in the panel";
  shelltest::StdoutCapture out;
  delegate->showMouseholeEffect();
  // The last move: onto the top edge (1 below the frame's top), 56 left of the icon's right edge.
  const QPoint expected(icon->left() + icon->width() - int(AppDelegate::kRevealHorizontalInset), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == expected; }, kEventTimeoutMs))
      << "pointer at " << QCursor::pos().x() << "," << QCursor::pos().y();
  EXPECT_TRUE(out.lines().value(0).startsWith("[ZQ-Mac][Mousehole] Menu bar reveal sequence x="))
      << out.lines().join('\n').toStdString();
  // A screen that is not there answers the missing-display code.
  platform::ScreenInfo gone;
  gone.name = QStringLiteral("no such screen");
  EXPECT_EQ(delegate->warpCursor(gone, QPointF(10, 10)), platform::Pointer::kNoScreen);
}

}  // namespace
}  // namespace zq::statusmenutest
