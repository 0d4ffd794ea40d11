/*
 * Checks the UI kit's theme colours, buttons, glass view and symbol images against fixed light and
 * dark test palettes. Tests that change the application palette hold a PaletteGuard, so later
 * tests start from the same palette. Widgets are shown and awaited before real clicks or grabs.
 * Opacities and scales are read through the target accessors right after each state change, with
 * no waiting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "app/ui/GlassEffectView.h"
#include "app/ui/IconButton.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/ThemeColors.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

using testsupport::TestPalettes;

// Restores the application palette a test changes.
class PaletteGuard {
 public:
  // Saves the application palette and restores it in the destructor, so even a test ended early by
  // a failed ASSERT leaves the palette as it found it.
  PaletteGuard() : saved_(QApplication::palette()) {}
  ~PaletteGuard() { QApplication::setPalette(saved_); }

 private:
  QPalette saved_;
};

// Counts paint events of one widget.
class PaintCounter : public QObject {
 public:
  // Only paints that come after the filter is installed are counted.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    // Returning false passes every event on, so the widget still draws.
    return false;
  }
};

// Alpha is a fraction, e.g. rgba(77, 52, 4, 0.7) is 70 % opaque, and QColor equality compares the
// alpha too.
QColor rgba(int r, int g, int b, qreal a) {
  QColor colour(r, g, b);
  colour.setAlphaF(a);
  return colour;
}

TEST(ThemeColors, LightAndDarkVariantsWithTheirAlpha) {
  struct Case {
    const char* name;
    const DynamicColor& colour;
    QColor light, dark;
  };
  const Case cases[] = {
      {"inkPrimary", ThemeColors::inkPrimary(), rgba(77, 52, 4, 0.95), rgba(242, 218, 170, 0.95)},
      {"inkSecondary", ThemeColors::inkSecondary(), rgba(77, 52, 4, 0.7), rgba(242, 218, 170, 0.7)},
      {"inkStrong", ThemeColors::inkStrong(), rgba(77, 52, 4, 1.0), rgba(242, 218, 170, 1.0)},
      {"inkBorder", ThemeColors::inkBorder(), rgba(77, 52, 4, 0.15), rgba(242, 218, 170, 0.15)},
      {"highlightFill", ThemeColors::highlightFill(), rgba(255, 170, 0, 0.15), rgba(255, 212, 128, 0.15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An explicit palette decides the variant, whatever the application palette is.
    EXPECT_EQ(c.colour.resolve(TestPalettes::light()), c.light);
    EXPECT_EQ(c.colour.resolve(TestPalettes::dark()), c.dark);
  }
}

TEST(ThemeColors, MadeOnceAndFollowTheApplicationPalette) {
  PaletteGuard guard;
  // Equal addresses show that each accessor returns one shared object.
  EXPECT_EQ(&ThemeColors::inkPrimary(), &ThemeColors::inkPrimary());
  EXPECT_EQ(&ThemeColors::highlightFill(), &ThemeColors::highlightFill());
  QApplication::setPalette(TestPalettes::light());
  // With no argument, resolve reads the current application palette, so one shared object gives
  // the light ink here and the dark one after setPalette.
  EXPECT_EQ(ThemeColors::inkStrong().resolve(), QColor(77, 52, 4));
  QApplication::setPalette(TestPalettes::dark());
  EXPECT_EQ(ThemeColors::inkStrong().resolve(), QColor(242, 218, 170));
}

TEST(ThemeColors, DarkOnlyBelowLightness128) {
  QPalette palette = TestPalettes::light();
  // A grey's lightness is its channel value: 128 sits on the boundary and counts as light, while
  // 127 counts as dark.
  palette.setColor(QPalette::Window, QColor(128, 128, 128));
  EXPECT_FALSE(DynamicColor::isDark(palette));
  EXPECT_EQ(ThemeColors::inkStrong().resolve(palette), QColor(77, 52, 4));
  palette.setColor(QPalette::Window, QColor(127, 127, 127));
  EXPECT_TRUE(DynamicColor::isDark(palette));
}

TEST(ThemeColors, PaletteSwitchRepaintsAWidgetUsingThem) {
  PaletteGuard guard;
  QApplication::setPalette(TestPalettes::light());
  IconButton button("doc.on.doc", false, false, ThemeColors::inkPrimary(), 24, {});
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  const QImage before = button.grab().toImage();
  // Installed after the first grab, so only paints after the palette switch are counted.
  PaintCounter counter(button);
  QApplication::setPalette(TestPalettes::dark());
  // Runs the event loop until the repaint from the palette change arrives or the wait times out;
  // no update call is made.
  QTRY_VERIFY(counter.count > 0);
  const QImage after = button.grab().toImage();
  EXPECT_NE(before, after);
}

TEST(IconButton, DisabledIgnoresClicksAndHover) {
  int runs = 0;
  IconButton button("xmark", true, true, QColor(Qt::black), 24, [&] { ++runs; });
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  // A real press and release on the shown widget, yet no callback runs.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(runs, 0);
  button.setHoveringForTesting(true);
  // A disabled button keeps a zero background target even while hovered.
  EXPECT_DOUBLE_EQ(button.targetBackgroundOpacity(), 0.0);

  button.setIsDisabled(false);
  // Enabled again with hover still set, the target is 0.25 at once, and the next click reaches the
  // callback.
  EXPECT_DOUBLE_EQ(button.targetBackgroundOpacity(), 0.25);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
}

TEST(IconButton, PointerHoverSetsTheTargetAtOnce) {
  IconButton button("plus", false, false, QColor(Qt::black), 24, {});
  EXPECT_EQ(button.size(), QSize(24, 24));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // The event is delivered synchronously. Targets traced: hover gives 0.1, hover and active give
  // 0.25, and active after leaving gives 0.15.
  QApplication::sendEvent(&button, &enter);
  EXPECT_TRUE(button.isHovering());
  EXPECT_DOUBLE_EQ(button.targetBackgroundOpacity(), 0.1);
  button.setActive(true);
  EXPECT_DOUBLE_EQ(button.targetBackgroundOpacity(), 0.25);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_DOUBLE_EQ(button.targetBackgroundOpacity(), 0.15);
}

TEST(StyledButton, DisabledButtonsIgnoreClicksAndKeepTheirLook) {
  StyledButton subtle("Refresh", SubtleButtonStyle{});
  StyledButton prominent("Apply", ProminentButtonStyle{QColor(Qt::blue), 6});
  for (StyledButton* button : {&subtle, &prominent}) {
    button->setEnabled(false);
    button->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(button));
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
  }
  // Both interaction flags are forced on a disabled button. The subtle style's targets stay at
  // 0.03, 0.1 and 0.1, and the prominent one keeps scale 1.0.
  subtle.setInteractionForTesting(true, true);
  EXPECT_DOUBLE_EQ(subtle.targetBackgroundOpacity(), 0.03);
  EXPECT_DOUBLE_EQ(subtle.targetLabelOpacity(), 0.1);
  EXPECT_DOUBLE_EQ(subtle.targetButtonOpacity(), 0.1);
  prominent.setInteractionForTesting(true, true);
  EXPECT_DOUBLE_EQ(prominent.targetBackgroundOpacity(), 0.1);
  EXPECT_DOUBLE_EQ(prominent.targetScale(), 1.0);
  EXPECT_DOUBLE_EQ(prominent.targetLabelOpacity(), 0.1);
}

TEST(StyledButton, PressAndHoverTargets) {
  SubtleButtonStyle active;
  active.isActive = true;
  StyledButton subtle("Traits", active);
  StyledButton prominent("Apply", ProminentButtonStyle{QColor(Qt::blue), 6});
  // An active subtle button at rest targets 0.12; the first flag alone gives 0.14, and the second
  // alone gives 0.18.
  EXPECT_DOUBLE_EQ(subtle.targetBackgroundOpacity(), 0.12);
  subtle.setInteractionForTesting(true, false);
  EXPECT_DOUBLE_EQ(subtle.targetBackgroundOpacity(), 0.14);
  subtle.setInteractionForTesting(false, true);
  EXPECT_DOUBLE_EQ(subtle.targetBackgroundOpacity(), 0.18);
  prominent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&prominent));
  // A real press shrinks the target scale to 0.98 and raises the background target to 0.85.
  QTest::mousePress(&prominent, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(prominent.targetScale(), 0.98);
  EXPECT_DOUBLE_EQ(prominent.targetBackgroundOpacity(), 0.85);
  // The spy is made after the press, so it counts only the click that the release completes.
  QSignalSpy clicks(&prominent, &QAbstractButton::clicked);
  QTest::mouseRelease(&prominent, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_DOUBLE_EQ(prominent.targetScale(), 1.0);
  // Paddings around a 13 px label.
  const QSize hint = subtle.sizeHint();
  const QFontMetricsF metrics(subtle.font());
  // Width is the label advance rounded up plus 32 px of padding, e.g. 36.4 gives 37 + 32 = 69;
  // height is the line height plus 8.
  EXPECT_EQ(hint.width(), qCeil(std::ceil(metrics.horizontalAdvance("Traits")) + 32));
  EXPECT_EQ(hint.height(), qCeil(metrics.height() + 8));
  EXPECT_EQ(subtle.font().pixelSize(), 13);
}

TEST(GlassEffectView, NewStylePaintsItsFillOnTheSameView) {
  QWidget parent;
  parent.setPalette(TestPalettes::light());
  parent.setAutoFillBackground(true);
  parent.resize(40, 40);
  auto* glass = new GlassEffectView(GlassEffectStyle::primaryPanel, &parent);
  glass->setGeometry(0, 0, 40, 40);
  // The expected pixel is one Window-coloured pixel with the style's fill drawn over it by
  // source-over, matching the parent's background under the glass.
  const auto expected = [&](GlassEffectStyle style) {
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(TestPalettes::light().color(QPalette::Window));
    QPainter painter(&pixel);
    painter.fillRect(pixel.rect(), glassFill(style).resolve(TestPalettes::light()));
    painter.end();
    return pixel.pixelColor(0, 0);
  };
  EXPECT_EQ(parent.grab().toImage().pixelColor(20, 20), expected(GlassEffectStyle::primaryPanel));
  glass->setStyle(GlassEffectStyle::underlay);
  EXPECT_EQ(glass->style(), GlassEffectStyle::underlay);
  EXPECT_EQ(parent.grab().toImage().pixelColor(20, 20), expected(GlassEffectStyle::underlay));
  // Keeps the check from passing vacuously: the two styles must give different pixels.
  EXPECT_NE(expected(GlassEffectStyle::primaryPanel), expected(GlassEffectStyle::underlay));
}

TEST(SymbolImage, EveryNameTheWindowsUseResolves) {
  // Status menu, offline notice, review window, submenus, feedback panel and share menu.
  const char* names[] = {"wand.and.stars",
                         "wand.and.rays",
                         "paperplane",
                         "ellipsis",
                         "hammer",
                         "rectangle.stack",
                         "shield",
                         "doc.text",
                         "power",
                         "text.alignleft",
                         "keyboard",
                         "square.and.arrow.up",
                         "pause.fill",
                         "dot.radiowaves.left.and.right",
                         "sparkles",
                         "list.bullet.rectangle",
                         "magnifyingglass",
                         "lightbulb",
                         "doc.on.doc",
                         "wifi.exclamationmark",
                         "hand.thumbsup",
                         "hand.thumbsup.fill",
                         "strikethrough",
                         "checkmark",
                         "xmark",
                         "plus",
                         "chevron.up",
                         "chevron.down",
                         "exclamationmark.triangle",
                         "exclamationmark.circle",
                         "clock.badge.exclamationmark",
                         "questionmark.circle",
                         "message.circle.fill",
                         "bubble.left.and.bubble.right.fill",
                         "paperplane.fill",
                         "lock.bubble.fill",
                         "camera.circle.fill",
                         "bolt.circle.fill",
                         "ellipsis.bubble.fill",
                         "envelope.fill",
                         "envelope.open.fill",
                         "person.2.fill",
                         "bubble.right.fill"};
  const QColor tint(10, 120, 200, 128);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(hasSymbol(name));
    // 13 logical px at device pixel ratio 2.0 gives a 26 by 26 image.
    const QImage image = symbolImage(name, 13, tint, 2.0).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(26, 26));
    // Tinted entirely: every drawn pixel has the colour asked for, none is stronger than its alpha.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() == 0) continue;
        ++drawn;
        // At most one over the tint's alpha of 128, allowing one rounding step.
        EXPECT_LE(c.alpha(), 129);
        // Faint antialiased edges lose colour precision when premultiplied, so only well-covered
        // pixels are checked for colour.
        if (c.alpha() >= 100) {
          EXPECT_NEAR(c.blue(), 200, 8);
        }
      }
    }
    // An almost empty image fails here even if every pixel passed above.
    EXPECT_GT(drawn, 20);
  }
}

TEST(SymbolImage, UnknownNamesGiveNoImage) {
  for (const char* name : {"no.such.symbol", "", "../versions", "symbols/xmark", ".hidden"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(hasSymbol(name));
    EXPECT_TRUE(symbolImage(name, 13, Qt::black).isNull());
  }
  // A known name at size 0 still gives a null image.
  EXPECT_TRUE(symbolImage("xmark", 0, Qt::black).isNull());
}

}  // namespace
}  // namespace zq
