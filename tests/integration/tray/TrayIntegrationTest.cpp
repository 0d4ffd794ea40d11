#include <gtest/gtest.h>

#include <QSystemTrayIcon>
#include <QTest>

#include "platform/desktop/QtStatusItem.h"
#include "tests/app/shell/StatusMenuFixture.h"
#include "tests/integration/tray/TrayerFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/Xdotool.h"

namespace zq::statusmenutest {
namespace {

using testsupport::xdotool;

using testsupport::StdoutCapture;

// Long enough for a wrongly replayed click or a stray close to show.
constexpr int kSettleMs = 400;

TEST_F(TrayerFixture, IconEmbedsAndItsMenuOpensTogglesAndCloses) {
  StatusMenuFixture f;
  platform::QtStatusItem item;
  f.services.statusItem = &item;
  f.setUp();

  // Embedded: the tray gives the icon its place at the right end of the panel. Until then the
  // icon's window sits at the origin or, before the tray has reparented it, wherever it was mapped.
  const auto inPanel = [&] {
    const auto geometry = item.iconGeometry();
    return geometry && geometry->left() > 0 && geometry->top() < kPanelHeight;
  };
  ASSERT_TRUE(QTest::qWaitFor(inPanel, kTrayTimeoutMs)) << "icon not embedded in the panel";
  const QRect icon = *item.iconGeometry();
  const QString x = QString::number(icon.center().x());
  const QString y = QString::number(icon.center().y());

  int activations = 0;
  QObject::connect(&item, &platform::StatusItem::activated, [&] { ++activations; });
  // A click pops the menu just below the icon, header first.
  xdotool({"mousemove", x, y, "click", "1"});

  ASSERT_TRUE(QTest::qWaitFor([&] { return f.menu().isVisible(); }, kEventTimeoutMs));
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(describe(f.menu()).at(0).startsWith("[header] Zenquill")) << describe(f.menu()).at(0).toStdString();
  const QRect menu = f.menu().geometry();
  EXPECT_EQ(menu.top(), icon.bottom() + 1);
  EXPECT_LE(std::abs(menu.left() - icon.left()), menu.width());
  EXPECT_TRUE(QRect(QPoint(0, 0), f.menu().screen()->geometry().size()).contains(menu));

  // Super+F11 reaches the open menu and reveals Developer Tools; nothing closes the menu.
  xdotool({"key", "super+F11"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.controller->developerToolsMenuItem()->isVisible(); }, kEventTimeoutMs));
  QTest::qWait(kSettleMs);
  EXPECT_TRUE(f.menu().isVisible());

  // Escape closes it, with the closing line once.
  {
    StdoutCapture out;
    xdotool({"key", "Escape"});
    QTest::qWaitFor([&] { return !f.menu().isVisible(); }, kEventTimeoutMs);
    QTest::qWait(kSettleMs);
    EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac] Action Menu closed — dismissing all submenus"});
  }
  EXPECT_FALSE(f.menu().isVisible());
  EXPECT_FALSE(f.controller->isToggleMonitorInstalled());

  // Open again; a click on the icon closes it and does not reopen it.
  xdotool({"mousemove", x, y, "click", "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.menu().isVisible(); }, kEventTimeoutMs));
  EXPECT_FALSE(f.controller->developerToolsMenuItem()->isVisible());
  QTest::qWait(kSettleMs);
  xdotool({"click", "1"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !f.menu().isVisible(); }, kEventTimeoutMs));
  QTest::qWait(kSettleMs);
  EXPECT_FALSE(f.menu().isVisible());
  EXPECT_FALSE(f.controller->isMenuOpen());
  EXPECT_EQ(activations, 2);  // the closing press never reached the icon
}

}  // namespace
}  // namespace zq::statusmenutest
