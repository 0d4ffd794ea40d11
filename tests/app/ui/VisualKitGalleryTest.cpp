/*
 * Renders reference pictures of the visual kit in a light and a dark palette. One page holds a
 * grid of icon and styled buttons forced into idle, hovered, pressed and disabled looks, the glass
 * styles over a busy pattern, and colour swatches; the other holds every bundled SVG symbol. Pages
 * are sized with adjustSize without being shown and passed to Screenshots::save. The test checks
 * only the sizes and that saving returned a non-empty result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/GlassEffectView.h"
#include "app/ui/IconButton.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/ThemeColors.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

using testsupport::Screenshots;
using testsupport::TestPalettes;

// Busy content under the glass, so its translucency shows.
class Pattern : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(250, 250, 250));
    // Starting at −height lets the diagonal stripes also cover the left corner, since each line
    // runs from (x, height) to (x + height, 0).
    for (int x = -height(); x < width(); x += 16) {
      painter.setPen(QPen(QColor(30, 90, 200), 6));
      painter.drawLine(x, height(), x + height(), 0);
    }
    painter.setBrush(QColor(230, 60, 40));
    painter.setPen(Qt::NoPen);
    for (int x = 20; x < width(); x += 110) painter.drawEllipse(QPoint(x, height() / 2), 22, 22);
  }
};

class Swatch : public QWidget {
 public:
  explicit Swatch(const DynamicColor& colour) : colour_(colour) { setFixedSize(90, 36); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by 1 so the outline pen isn't cut off at the widget's border.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    // The colour is resolved against the widget's palette at paint time, so the page's light or
    // dark palette decides it.
    painter.fillPath(shape, colour_.resolve(palette()));
    painter.setPen(SystemColors::secondary().resolve(palette()));
    painter.drawPath(shape);
  }

 private:
  DynamicColor colour_;
};

QLabel* caption(const QString& text) {
  // Created without a parent; adding it to a layout reparents it to that layout's widget.
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPixelSize(11);
  label->setFont(font);
  return label;
}

std::unique_ptr<QWidget> buildGallery(const QPalette& palette) {
  // The page owns every widget through its layouts, so the returned unique_ptr frees the whole
  // tree.
  auto page = std::make_unique<QWidget>();
  page->setPalette(palette);
  page->setAutoFillBackground(true);
  auto* grid = new QGridLayout(page.get());
  grid->setSpacing(10);
  const QStringList states = {"idle", "hovered", "pressed", "disabled"};
  // Row 0 labels the state columns 1…4, and column 0 of each later row names the look.
  for (int col = 0; col < states.size(); ++col) grid->addWidget(caption(states[col]), 0, col + 1, Qt::AlignCenter);

  int row = 1;
  for (bool active : {false, true}) {
    grid->addWidget(caption(active ? "icon, active" : "icon"), row, 0);
    for (int col = 0; col < states.size(); ++col) {
      // This leaves the pressed cell of both icon rows empty.
      if (states[col] == "pressed") continue;  // icon buttons have no pressed look
      auto* button = new IconButton("doc.on.doc", states[col] == "disabled", active, ThemeColors::inkPrimary(), 24, {});
      button->setHoveringForTesting(states[col] == "hovered");
      grid->addWidget(button, row, col + 1, Qt::AlignCenter);
    }
    ++row;
  }
  struct Kind {
    QString name;
    StyledButton::Style style;
    QString trailing;
  };
  SubtleButtonStyle activeSubtle;
  activeSubtle.isActive = true;
  const Kind kinds[] = {
      {"subtle", SubtleButtonStyle{}, ""},
      {"subtle, active", activeSubtle, ""},
      {"subtle menu", activeSubtle, "chevron.down"},
      {"prominent", ProminentButtonStyle{SystemColors::accent(), 6}, ""},
  };
  for (const auto& kind : kinds) {
    grid->addWidget(caption(kind.name), row, 0);
    for (int col = 0; col < states.size(); ++col) {
      auto* button = new StyledButton(kind.name.startsWith("prominent") ? "Apply" : "Refresh", kind.style);
      if (!kind.trailing.isEmpty()) {
        // The menu kind replaces the label and adds a size-10 chevron, showing a trailing symbol
        // on the active subtle look.
        button->setText("Professional");
        button->setTrailingSymbol(kind.trailing, 10);
      }
      button->setEnabled(states[col] != "disabled");
      // Hover and press are set through test hooks rather than pointer events, and the disabled
      // column also turns off enabled.
      button->setInteractionForTesting(states[col] == "hovered", states[col] == "pressed");
      grid->addWidget(button, row, col + 1, Qt::AlignCenter);
    }
    ++row;
  }

  auto* pattern = new Pattern;
  pattern->setFixedHeight(70);
  grid->addWidget(caption("glass"), row, 0);
  // The pattern spans columns 1…4. The glass views are laid out inside it as its children, so they
  // sit over the stripes.
  grid->addWidget(pattern, row, 1, 1, 4);
  ++row;
  auto* glassRow = new QHBoxLayout(pattern);
  glassRow->setContentsMargins(8, 8, 8, 8);
  const std::pair<GlassEffectStyle, QString> styles[] = {{GlassEffectStyle::primaryPanel, "primaryPanel"},
                                                         {GlassEffectStyle::secondaryPanel, "secondaryPanel"},
                                                         {GlassEffectStyle::underlay, "underlay"},
                                                         {GlassEffectStyle::standardWindow, "standardWindow"}};
  for (const auto& [style, name] : styles) {
    auto* glass = new GlassEffectView(style);
    auto* inner = new QVBoxLayout(glass);
    inner->addWidget(caption(name), 0, Qt::AlignCenter);
    glassRow->addWidget(glass);
  }

  grid->addWidget(caption("colours"), row, 0);
  auto* swatches = new QHBoxLayout;
  for (const DynamicColor* colour :
       {&ThemeColors::inkPrimary(), &ThemeColors::inkSecondary(), &ThemeColors::inkStrong(), &ThemeColors::inkBorder(),
        &ThemeColors::highlightFill()}) {
    swatches->addWidget(new Swatch(*colour));
  }
  grid->addLayout(swatches, row, 1, 1, 4);
  // adjustSize gives the unshown page its layout's size, which the width and height checks read.
  page->adjustSize();
  return page;
}

std::unique_ptr<QWidget> buildSymbolSheet(const QPalette& palette) {
  auto page = std::make_unique<QWidget>();
  page->setPalette(palette);
  page->setAutoFillBackground(true);
  auto* grid = new QGridLayout(page.get());
  // Names come sorted by file name from the resource directory, and chop(4) below removes ".svg".
  const QStringList names = QDir(":/zenquill/symbols").entryList({"*.svg"}, QDir::Files, QDir::Name);
  int index = 0;
  for (QString name : names) {
    name.chop(4);
    // Four symbols per row, each taking three grid columns: 13 px in the primary colour, 32 px in
    // inkPrimary, then the name. For example, index 5 lands at row 1, column 3.
    const int row = index / 4;
    const int col = (index % 4) * 3;
    auto* small = new QLabel;
    small->setPixmap(symbolImage(name, 13, SystemColors::primary().resolve(palette), 2.0));
    auto* large = new QLabel;
    large->setPixmap(symbolImage(name, 32, ThemeColors::inkPrimary().resolve(palette), 2.0));
    grid->addWidget(small, row, col);
    grid->addWidget(large, row, col + 1);
    grid->addWidget(caption(name), row, col + 2);
    ++index;
  }
  page->adjustSize();
  return page;
}

TEST(VisualKitGallery, WritesLightAndDarkPictures) {
  for (const auto& [palette, look] :
       {std::pair{TestPalettes::light(), QString("light")}, std::pair{TestPalettes::dark(), QString("dark")}}) {
    auto gallery = buildGallery(palette);
    // Rough size bounds: a sheet stays under 200 high unless enough symbols fill it.
    EXPECT_GT(gallery->width(), 300);
    EXPECT_FALSE(Screenshots::save(*gallery, "visual-kit-" + look).isEmpty());
    auto sheet = buildSymbolSheet(palette);
    EXPECT_GT(sheet->height(), 200);
    EXPECT_FALSE(Screenshots::save(*sheet, "symbols-" + look).isEmpty());
  }
}

}  // namespace
}  // namespace zq
