/*
 * Paints a fixed-size mock desktop: a rounded screen with a wallpaper from resources, a tinted
 * panel along its top or bottom holding a clock and a row of items laid right to left, and an
 * arrow pointing at the leftmost item, our icon. iconSlotCentre computes that icon's centre with
 * the same arithmetic paintEvent uses to place the slots, so the arrow and the slot agree. A
 * repeating scheduler task rereads the wall time and repaints; the destructor cancels it.
 */
#include "app/onboarding/DesktopVisualView.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include "app/ui/SymbolImage.h"
#include "app/ui/SystemFont.h"
#include "platform/foundation/Resources.h"

namespace zq {

const QString DesktopVisualView::kClockFormat = QStringLiteral("ddd dd MMM hh:mm AP");

namespace {

constexpr int kInset = 20;
constexpr QSize kScreen{400, 158};
constexpr int kPanelHeight = 24;
constexpr int kScreenRadius = 5;
constexpr int kSlotRadius = 4;
constexpr int kItemPadding = 11;
constexpr int kItemOverlap = 3;
constexpr int kClockWidth = 165;
constexpr int kFontSize = 13;
constexpr int kArrowSize = 22;
const QColor kInkColour = QColor::fromRgbF(0, 0, 0, 0.85);
const QColor kTintColour = QColor::fromRgbF(0, 0, 0, 0.05);

// The panel's items from the right: the clock, then the glyphs, then our icon; each glyph item
// claims 6 px less than it draws, so neighbours overlap.
struct Item {
  const char* symbol;  // empty: our icon
  int contentWidth;
};
constexpr Item kItems[] = {{"", 16}, {"wifi", 18}, {"magnifyingglass", 16}, {"switch.2", 16}};

// Tries a .png, then an .svg, under images/. A .png that is found is decoded as stored, ignoring
// size and ratio. An .svg is rasterised at size × ratio pixels and tagged with the ratio, so it
// draws at size logical pixels. When neither loads, the result is a null image.
QImage resourceImage(const QString& name, const QSize& size, qreal ratio) {
  for (const QString& suffix : {QStringLiteral(".png"), QStringLiteral(".svg")}) {
    const std::optional<QByteArray> bytes = platform::Resources::data(QStringLiteral("images/") + name + suffix);
    if (!bytes) continue;
    if (suffix == QStringLiteral(".png")) return QImage::fromData(*bytes);
    QSvgRenderer renderer(*bytes);
    // An .svg that doesn't parse falls through to the empty result.
    if (!renderer.isValid()) continue;
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(), size));
    return image;
  }
  return {};
}

}  // namespace

DesktopVisualView::DesktopVisualView(platform::Scheduler& scheduler, PanelEdge edge, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), edge_(edge), currentDate_(scheduler.wallNow()) {
  setFixedSize(kSize);
  // The callback captures this, which is why the destructor cancels the task.
  timer_ = scheduler_.every(kClockInterval, [this] {
    currentDate_ = scheduler_.wallNow();
    update();
  });
}

DesktopVisualView::~DesktopVisualView() {
  if (timer_) timer_->cancel();
}

QString DesktopVisualView::formattedDate(const QDateTime& date) { return date.toString(kClockFormat); }

QPointF DesktopVisualView::iconSlotCentre(PanelEdge edge) {
  // Walks left from the clock's left edge, subtracting each glyph's claimed width (content + 22 −
  // 6). For our layout: 255 − 32 − 32 − 34 = 157; our icon claims 32, so x = 157 − 16 = 141,
  // kArrowCentre's x.
  int right = kInset + kScreen.width() - kClockWidth;
  for (int index = int(std::size(kItems)) - 1; index >= 1; --index) {
    right -= kItems[index].contentWidth + 2 * kItemPadding - 2 * kItemOverlap;
  }
  const int claimed = kItems[0].contentWidth + 2 * kItemPadding - 2 * kItemOverlap;
  // Top panel: y = 20 + 12 = 32. Bottom panel: its top is 20 + 158 − 24 = 154, so y = 166.
  const int panelTop = edge == PanelEdge::top ? kInset : kInset + kScreen.height() - kPanelHeight;
  return QPointF(right - claimed / 2.0, panelTop + kPanelHeight / 2.0);
}

void DesktopVisualView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF screen(QPointF(kInset, kInset), kScreen);
  QPainterPath outline;
  outline.addRoundedRect(screen, kScreenRadius, kScreenRadius);
  painter.fillPath(outline, Qt::white);
  painter.save();
  painter.setClipPath(outline);
  // Loaded on every paint, at the widget's current device pixel ratio.
  const QImage wallpaper = resourceImage(QStringLiteral("desktop-visual"), kScreen, devicePixelRatioF());
  if (!wallpaper.isNull()) painter.drawImage(screen, wallpaper);
  // The panel's y comes from iconSlotCentre, so both edges share one formula.
  const QRectF panel(QPointF(screen.left(), iconSlotCentre(edge_).y() - kPanelHeight / 2.0),
                     QSizeF(screen.width(), kPanelHeight));
  painter.fillRect(panel, kTintColour);

  // The clock, at the right end.
  painter.setFont(SystemFont::ofSize(kFontSize, QFont::DemiBold));
  painter.setPen(kInkColour);
  // The clock box starts at 420 − 165 + 11 = 266 and is 143 wide: its 165 px less 11 px of padding
  // on each side.
  const QRectF clock(panel.right() - kClockWidth + kItemPadding, panel.top(), kClockWidth - 2 * kItemPadding,
                     kPanelHeight);
  painter.drawText(clock, Qt::AlignCenter, clockText());
  // The glyphs and our icon, right to left.
  qreal right = panel.right() - kClockWidth;
  for (int index = int(std::size(kItems)) - 1; index >= 0; --index) {
    const Item& item = kItems[index];
    const qreal drawn = item.contentWidth + 2 * kItemPadding;
    const qreal claimed = drawn - 2 * kItemOverlap;
    // The slot draws 3 px past its claimed span on each side. Its centre is therefore right −
    // claimed/2, the point iconSlotCentre returns for index 0.
    const QRectF slot(right - claimed - kItemOverlap, panel.top(), drawn, kPanelHeight);
    // A 16 px tall box centred in the slot, as wide as the item's content.
    const QRectF content(slot.center().x() - item.contentWidth / 2.0, slot.center().y() - 8, item.contentWidth, 16);
    if (index == 0) {
      QPainterPath rounded;
      rounded.addRoundedRect(slot, kSlotRadius, kSlotRadius);
      painter.fillPath(rounded, kTintColour);
      const QImage icon =
          resourceImage(QStringLiteral("zenquill-text-icon-padding"), QSize(16, 16), devicePixelRatioF());
      if (!icon.isNull()) {
        // Drawn as a template: the icon's shape in the panel's ink.
        QImage tinted = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&tinted);
        // SourceIn keeps the icon's alpha and replaces its colour with the ink.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), kInkColour);
        tint.end();
        painter.drawImage(content, tinted);
      }
    } else {
      painter.drawPixmap(content.topLeft(),
                         symbolImage(QString::fromLatin1(item.symbol), 16, kInkColour, devicePixelRatioF()));
    }
    right -= claimed;
  }
  // Restoring removes the clip, so the outline's stroke along the screen edge is drawn whole.
  painter.restore();
  painter.setPen(QPen(kTintColour, 1));
  painter.drawPath(outline);

  // The arrow under our icon in a top panel, over it in a bottom one (pointing down).
  const bool top = edge_ == PanelEdge::top;
  const QPointF centre(iconSlotCentre(edge_).x(), top ? kArrowCentre.y() : kBottomArrowCentre.y());
  painter.translate(centre);
  // Turning the arrow.up symbol 180° about its centre makes it point down at a bottom panel.
  if (!top) painter.rotate(180);
  painter.drawPixmap(QPointF(-kArrowSize / 2.0, -kArrowSize / 2.0),
                     symbolImage(QStringLiteral("arrow.up"), kArrowSize, kInkColour, devicePixelRatioF()));
}

}  // namespace zq
