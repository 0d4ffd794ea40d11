#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include "platform/desktop/QtStatusItem.h"
#include "tests/app/shell/StatusMenuFixture.h"
#include "tests/integration/tray/TrayerFixture.h"
#include "tests/support/IconContrast.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/Xdotool.h"

// X11 last: it defines None, Bool, Status and friends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zq::statusmenutest {
namespace {

using testsupport::xdotool;

// The lightness a glyph must stand apart from its panel by, to be seen at a glance.
constexpr double kReadableContrast = 0.4;
// Panel pixels read around the icon in the picture.
constexpr int kPictureMargin = 6;
constexpr int kPictureScale = 8;

struct PanelLook {
  const char* name;
  const char* tint;
  bool light;

  friend void PrintTo(const PanelLook& look, std::ostream* out) { *out << look.name << " panel " << look.tint; }
};

// A panel tinted by trayer: with no transparency left ("--alpha 0") it is the tint itself.
class TintedTrayTest : public TrayerFixture, public ::testing::WithParamInterface<PanelLook> {
 protected:
  void SetUp() override { startTrayer({"--transparent", "true", "--tint", GetParam().tint, "--alpha", "0"}); }
};

TEST_P(TintedTrayTest, IconStandsOutFromThePanelAndTheMenuOpensNextToIt) {
  StatusMenuFixture f;
  platform::QtStatusItem item;
  f.services.statusItem = &item;
  {
    testsupport::StdoutCapture quiet;
    f.setUp();
  }

  const auto inPanel = [&] {
    const auto geometry = item.iconGeometry();
    return geometry && geometry->left() > 0 && geometry->top() < kPanelHeight;
  };
  ASSERT_TRUE(QTest::qWaitFor(inPanel, kTrayTimeoutMs)) << "icon not embedded in the panel";
  // Once embedded, the panel behind the icon is read and the icon drawn for it: no halo then.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item.tint().halo.has_value(); }, kTrayTimeoutMs))
      << "the panel behind the icon was never read";
  EXPECT_EQ(item.tint().glyph.name().toStdString(), GetParam().light ? "#000000" : "#ffffff");

  // What is on the screen, read back: the panel around the icon and the icon's own pixels. The
  // icon is repainted in its own time, so the screen is read until the glyph shows in one tint:
  // only darker than a light panel, only lighter than a dark one (the haloed icon shown until
  // the panel was read has both).
  const QRect icon = *item.iconGeometry();
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect around = icon.adjusted(-kPictureMargin, 0, kPictureMargin, 0) & screen->geometry();
  const int glyphPixels = icon.width() * icon.height() / 20;  // a glyph's worth, not a stray pixel
  QImage shown;
  QColor panel;
  testsupport::IconContrast contrast;
  const auto readScreen = [&] {
    shown = screen->grabWindow(0, around.x(), around.y(), around.width(), around.height()).toImage();
    panel = testsupport::dominantColour(shown);
    contrast = testsupport::iconContrast(shown.copy(icon.translated(-around.topLeft())), panel, kReadableContrast);
    return contrast.standingOut >= glyphPixels && (GetParam().light ? contrast.lighter : contrast.darker) == 0;
  };
  QTest::qWaitFor(readScreen, kEventTimeoutMs);
  EXPECT_EQ(panel.lightnessF() > 0.5, GetParam().light) << panel.name().toStdString();
  EXPECT_GE(contrast.strongest, kReadableContrast);
  EXPECT_GE(contrast.standingOut, glyphPixels);
  EXPECT_EQ(GetParam().light ? contrast.lighter : contrast.darker, 0);
  EXPECT_FALSE(testsupport::Screenshots::save(shown.scaled(shown.size() * kPictureScale),
                                              QStringLiteral("tray-icon-on-%1-panel").arg(GetParam().name))
                   .isEmpty());

  // A click still pops the menu right below the icon.
  xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()), "click", "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.menu().isVisible(); }, kEventTimeoutMs));
  const QRect menu = f.menu().geometry();
  EXPECT_EQ(menu.top(), icon.bottom() + 1);
  EXPECT_LE(std::abs(menu.left() - icon.left()), menu.width());
  testsupport::StdoutCapture quiet;
  f.controller->cancelMenuTracking();
}

INSTANTIATE_TEST_SUITE_P(Panels, TintedTrayTest,
                         ::testing::Values(PanelLook{"light", "0xf0f0f0", true}, PanelLook{"dark", "0x202020", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets the colours a tray of system tray specification 0.4 publishes on its manager window, as
// the tray itself would when its theme changes.
void publishTrayForeground(const QColor& colour) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display));
  const Window manager = XGetSelectionOwner(display, XInternAtom(display, selection.constData(), False));
  EXPECT_NE(manager, 0UL);
  const QRgba64 rgb = colour.rgba64();
  // Foreground, then error, warning and success, which the icon does not use.
  std::vector<long> colours(12, 0);
  colours[0] = rgb.red();
  colours[1] = rgb.green();
  colours[2] = rgb.blue();
  if (manager) {
    XChangeProperty(display, manager, XInternAtom(display, "_NET_SYSTEM_TRAY_COLORS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(colours.data()), int(colours.size()));
  }
  XCloseDisplay(display);  // flushes
}

TEST_F(TrayerFixture, PublishedForegroundWinsAndIsFollowedWhenTheTrayChangesIt) {
  StatusMenuFixture f;
  platform::QtStatusItem item;
  f.services.statusItem = &item;
  {
    testsupport::StdoutCapture quiet;
    f.setUp();
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item.tint().halo.has_value(); }, kTrayTimeoutMs));

  const QColor orange = QColor::fromRgba64(0xffff, 0x8080, 0x0000);
  publishTrayForeground(orange);
  EXPECT_TRUE(QTest::qWaitFor([&] { return item.tint().glyph == orange; }, kTrayTimeoutMs))
      << item.tint().glyph.name().toStdString();
  const QColor teal = QColor::fromRgba64(0x0000, 0x8080, 0x8080);
  publishTrayForeground(teal);
  EXPECT_TRUE(QTest::qWaitFor([&] { return item.tint().glyph == teal; }, kTrayTimeoutMs))
      << item.tint().glyph.name().toStdString();
  EXPECT_FALSE(item.tint().halo.has_value());
}

}  // namespace
}  // namespace zq::statusmenutest
