#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/desktop/TemplateIconPainter.h"
#include "platform/desktop/TemplateTint.h"
#include "tests/support/IconContrast.h"
#include "tests/support/Screenshots.h"

using zq::platform::perceivedLightness;
using zq::platform::TemplateIconPainter;
using zq::platform::TemplateTint;
using zq::platform::templateTintFor;
using zq::platform::TrayBackdrop;
using zq::testsupport::iconContrast;
using zq::testsupport::onBackdrop;
using zq::testsupport::Screenshots;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
// What a panel must give up to a glyph at the very least, in lightness.
constexpr double kReadableContrast = 0.4;

struct TintCase {
  const char* name;
  TrayBackdrop backdrop;
  TemplateTint expected;
};

TEST(TemplateTintTest, TintFollowsWhatTheTrayTells) {
  const QColor published = QColor::fromRgba64(0xeeee, 0xc000, 0x1000);
  const std::vector<TintCase> cases = {
      {"published foreground, as it is", {published, std::nullopt}, {published, std::nullopt}},
      {"published foreground wins over the panel", {published, QColor(Qt::white)}, {published, std::nullopt}},
      {"published but invalid: the panel decides", {QColor(), QColor(Qt::white)}, {kBlack, std::nullopt}},
      {"white panel", {std::nullopt, QColor(255, 255, 255)}, {kBlack, std::nullopt}},
      {"light grey panel", {std::nullopt, QColor(0xd6, 0xd6, 0xd6)}, {kBlack, std::nullopt}},
      {"mid grey just above half", {std::nullopt, QColor(0x7a, 0x7a, 0x7a)}, {kBlack, std::nullopt}},
      {"mid grey just below half", {std::nullopt, QColor(0x74, 0x74, 0x74)}, {kWhite, std::nullopt}},
      {"dark panel", {std::nullopt, QColor(0x2b, 0x2b, 0x2b)}, {kWhite, std::nullopt}},
      {"black panel", {std::nullopt, QColor(0, 0, 0)}, {kWhite, std::nullopt}},
      // Saturated colours by how light they look, not by their HSL lightness (both 0.5).
      {"pure blue looks dark", {std::nullopt, QColor(0, 0, 255)}, {kWhite, std::nullopt}},
      {"pure yellow looks light", {std::nullopt, QColor(255, 255, 0)}, {kBlack, std::nullopt}},
      {"nothing known: light glyph, dark halo", {}, {kWhite, kBlack}},
      {"invalid background is nothing known", {std::nullopt, QColor()}, {kWhite, kBlack}},
  };
  for (const TintCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TemplateTint tint = templateTintFor(c.backdrop);
    EXPECT_EQ(tint.glyph, c.expected.glyph) << tint.glyph.name().toStdString();
    EXPECT_EQ(tint.halo.has_value(), c.expected.halo.has_value());
    if (tint.halo && c.expected.halo) {
      EXPECT_EQ(*tint.halo, *c.expected.halo);
    }
  }
}

TEST(TemplateTintTest, EveryPanelColourGetsAGlyphThatStandsOut) {
  // Greys and the colour wheel at several strengths: the chosen glyph always differs by half the
  // lightness scale or more, which is what the black-or-white choice promises.
  for (int hue = -1; hue < 360; hue += 30) {
    for (int saturation : {0, 128, 255}) {
      for (int value = 0; value <= 255; value += 15) {
        const QColor panel = hue < 0 ? QColor(value, value, value) : QColor::fromHsv(hue, saturation, value);
        const TemplateTint tint = templateTintFor({std::nullopt, panel});
        EXPECT_GE(std::abs(perceivedLightness(tint.glyph) - perceivedLightness(panel)), 0.5 - 1e-3)
            << panel.name().toStdString();
      }
    }
  }
}

TEST(TemplateTintTest, PerceivedLightnessEndsAndMiddle) {
  EXPECT_NEAR(perceivedLightness(kBlack), 0.0, 1e-6);
  EXPECT_NEAR(perceivedLightness(kWhite), 1.0, 1e-3);
  EXPECT_NEAR(perceivedLightness(QColor(0x77, 0x77, 0x77)), 0.5, 0.01);
  EXPECT_LT(perceivedLightness(QColor(0, 0, 255)), perceivedLightness(QColor(255, 255, 0)) - 0.5);
}

// A black template shaped like a tray icon: a stroke and a dot, with plenty of empty room.
QIcon templateShape() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath zed;
  zed.moveTo(12, 16);
  zed.lineTo(44, 16);
  zed.lineTo(12, 52);
  zed.lineTo(48, 52);
  painter.drawPath(zed);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawEllipse(QPointF(54, 10), 5, 5);
  return QIcon(pixmap);
}

TEST(TemplateTintTest, PaintedIconsReadOnLightAndDarkPanels) {
  const QColor lightPanel(0xee, 0xee, 0xee);
  const QColor darkPanel(0x22, 0x22, 0x22);
  const TemplateTint forLight = templateTintFor({std::nullopt, lightPanel});
  const TemplateTint forDark = templateTintFor({std::nullopt, darkPanel});
  const TemplateTint haloed = templateTintFor({});
  const int size = 22;

  struct Shown {
    const char* name;
    TemplateTint tint;
    QColor panel;
  };
  const std::vector<Shown> shown = {{"dark glyph on light", forLight, lightPanel},
                                    {"light glyph on dark", forDark, darkPanel},
                                    {"haloed on light", haloed, lightPanel},
                                    {"haloed on dark", haloed, darkPanel}};
  // Large enough to judge the halo by eye.
  const int zoom = 8;
  QImage strip(size * int(shown.size()) * zoom, size * zoom, QImage::Format_RGB32);
  QPainter painter(&strip);
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(shown[i].name);
    const QImage icon = TemplateIconPainter::paint(templateShape(), shown[i].tint, size).toImage();
    ASSERT_EQ(icon.size(), QSize(size, size));
    const QImage onPanel = onBackdrop(icon, shown[i].panel);
    // A glyph, not a speck: a good share of the square stands out clearly from the panel.
    EXPECT_GE(iconContrast(onPanel, shown[i].panel, kReadableContrast).standingOut, size * size / 10);
    painter.drawImage(QRect(int(i) * size * zoom, 0, size * zoom, size * zoom), onPanel);
  }
  painter.end();
  EXPECT_FALSE(Screenshots::save(strip, "tray-icon-tints").isEmpty());
}

TEST(TemplateTintTest, HaloRingsTheGlyphAndOnlyTheShapeCounts) {
  // A template drawn in red paints exactly like one drawn in black: only its shape counts.
  QPixmap red(64, 64);
  red.fill(Qt::transparent);
  {
    QPainter painter(&red);
    painter.fillRect(QRect(16, 16, 32, 32), Qt::red);
  }
  const TemplateTint haloed = templateTintFor({});
  const QImage icon =
      TemplateIconPainter::paint(QIcon(red), haloed, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  // Glyph: opaque and light; halo: dark, with the soft outer edge of any ring.
  int glyph = 0;
  int halo = 0;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const QColor colour = icon.pixelColor(x, y);
      if (colour.alpha() > 0 && colour.lightnessF() < 0.25) ++halo;
      if (colour.alpha() < 255 || colour.lightnessF() < 0.75) continue;
      ++glyph;
      // Every glyph pixel is ringed: no neighbour of it is empty.
      for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        const QPoint next = QPoint(x, y) + step;
        ASSERT_TRUE(icon.rect().contains(next));
        EXPECT_GT(icon.pixelColor(next).alpha(), 0) << x << "," << y;
      }
    }
  }
  EXPECT_GT(glyph, 0);
  EXPECT_GT(halo, 0);

  // Every size a tray asks for is there, square.
  const QIcon all = TemplateIconPainter::paint(QIcon(red), haloed);
  for (const int size : TemplateIconPainter::kSizes) {
    EXPECT_TRUE(all.availableSizes().contains(QSize(size, size))) << size;
  }
}

}  // namespace
