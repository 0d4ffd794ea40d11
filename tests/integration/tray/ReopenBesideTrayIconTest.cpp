// A second start while only the tray icon is up: on an XEmbed tray the icon's own window is
// visible, and still the reopen brings the activity window back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTest>

#include "app/shell/AppDelegate.h"
#include "platform/desktop/OwnVisibleWindows.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/integration/tray/TrayerFixture.h"

namespace zq::statusmenutest {
namespace {

TEST_F(TrayerFixture, ReopenShowsTheActivityWindowWhenOnlyTheTrayIconIsUp) {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::darkGray);
  QSystemTrayIcon icon{QIcon(pixmap)};
  icon.show();
  // Docked: the tray has given the icon its place in the panel, and Qt shows its window there.
  const auto docked = [&] {
    const QRect geometry = icon.geometry();
    bool shown = false;
    for (const QWidget* widget : QApplication::topLevelWidgets()) shown = shown || widget->isVisible();
    return shown && geometry.left() > 0 && geometry.top() >= 0 && geometry.top() < kPanelHeight;
  };
  ASSERT_TRUE(QTest::qWaitFor(docked, kTrayTimeoutMs));

  shelltest::ShellFixture f;
  AppDelegateServices services = f.services();
  services.hasVisibleWindows = platform::OwnVisibleWindows::any;
  AppDelegate delegate(std::move(services));
  EXPECT_FALSE(platform::OwnVisibleWindows::any());
  delegate.handleActivationRequestFromAnotherCopy();
  ASSERT_NE(delegate.activityWindowController(), nullptr);
  EXPECT_TRUE(delegate.activityWindowController()->isVisible());

  // A window of ours on screen counts.
  QWidget window;
  window.show();
  EXPECT_TRUE(platform::OwnVisibleWindows::any());
}

}  // namespace
}  // namespace zq::statusmenutest
