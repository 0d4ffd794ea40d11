/*
 * Draws a custom menu row: the icon tinted with the label colour, a bold title after it, and a
 * secondary subtitle aligned to the trailing edge. It calls a click handler on press. The rect
 * helpers recompute the layout from font metrics on each call, so painting and the minimum size
 * agree. minimumSizeHint adds up every width, so the menu can widen the row to fit both texts.
 */
#include "app/shell/MenuHeaderItemView.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {

// The icon drawn as a template: its shape in one colour.
QPixmap templateImage(const QIcon& icon, int size, const QColor& colour, qreal ratio) {
  QPixmap shape = icon.pixmap(QSize(size, size), ratio);
  // An icon with no image gives a null pixmap. It is returned untouched, and paintEvent then draws
  // no icon.
  if (shape.isNull()) return shape;
  QPainter painter(&shape);
  // SourceIn keeps the pixmap's alpha and replaces its colour, so every opaque pixel becomes the
  // given colour and transparent ones stay clear.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRect(QPoint(0, 0), shape.size()), colour);
  return shape;
}

}  // namespace

MenuHeaderItemView::MenuHeaderItemView(const QIcon& image, const QString& title, const QString& subtitle,
                                       std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), image_(image), title_(title), subtitle_(subtitle), onClick_(std::move(onClick)) {
  resize(kWidth, kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The row is one widget with no child labels, so both texts go into its accessible name.
  setAccessibleName(title_ + QLatin1Char(' ') + subtitle_);
}

QFont MenuHeaderItemView::titleFont() const { return SystemFont::ofSize(kFontSize, QFont::DemiBold); }

QFont MenuHeaderItemView::subtitleFont() const { return SystemFont::ofSize(kFontSize); }

QSize MenuHeaderItemView::sizeHint() const { return {kWidth, kHeight}; }

QSize MenuHeaderItemView::minimumSizeHint() const {
  const int title = QFontMetrics(titleFont()).horizontalAdvance(title_);
  const int subtitle = QFontMetrics(subtitleFont()).horizontalAdvance(subtitle_);
  // For example, a title 80 wide and a subtitle 40 wide need the fixed insets and gaps plus 120.
  return {kIconLeading + kIconSize + kTitleGap + title + kMinimumTitleSubtitleGap + subtitle + kSubtitleTrailing,
          kHeight};
}

// The icon is centred vertically. For example, a row 30 tall with a 16-pixel icon puts the icon's
// top at 7.
QRect MenuHeaderItemView::iconRect() const { return {kIconLeading, (height() - kIconSize) / 2, kIconSize, kIconSize}; }

QRect MenuHeaderItemView::titleRect() const {
  const QFontMetrics metrics(titleFont());
  const int width = metrics.horizontalAdvance(title_);
  // QRect::right() is left + width − 1, so the +1 starts the gap just past the icon's last pixel.
  return {iconRect().right() + 1 + kTitleGap, (height() - metrics.height()) / 2, width, metrics.height()};
}

QRect MenuHeaderItemView::subtitleRect() const {
  const QFontMetrics metrics(subtitleFont());
  const int right = width() - kSubtitleTrailing;
  // The max keeps the subtitle clear of the title. For example, with a width of 200 and a trailing
  // inset of 10, right is 190; a 60-wide subtitle starts at 130. If the title ends at 140 with a
  // gap of 8, it starts at 149 instead, and painting elides the text.
  const int left =
      std::max(right - metrics.horizontalAdvance(subtitle_), titleRect().right() + 1 + kMinimumTitleSubtitleGap);
  // When the title already reaches past the trailing edge, left exceeds right; the width is
  // clamped to 0 rather than going negative.
  return {left, (height() - metrics.height()) / 2, std::max(0, right - left), metrics.height()};
}

void MenuHeaderItemView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  const QColor label = SystemColors::primary().resolve(colours);
  const QPixmap icon = templateImage(image_, kIconSize, label, devicePixelRatioF());
  if (!icon.isNull()) painter.drawPixmap(iconRect(), icon);

  painter.setPen(label);
  painter.setFont(titleFont());
  painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, title_);

  painter.setPen(SystemColors::secondary().resolve(colours));
  painter.setFont(subtitleFont());
  // All the room right of the title is the subtitle's; it is cut only when that is too narrow.
  const QRect subtitle = subtitleRect();
  // The room spans from the gap after the title to the subtitle's right edge. Right alignment
  // therefore puts the text at the trailing edge, and elision may use all the free width.
  const QRect room(titleRect().right() + 1 + kMinimumTitleSubtitleGap, subtitle.top(),
                   subtitle.right() - titleRect().right() - kMinimumTitleSubtitleGap, subtitle.height());
  painter.drawText(room, Qt::AlignRight | Qt::AlignVCenter,
                   QFontMetrics(subtitleFont()).elidedText(subtitle_, Qt::ElideRight, room.width()));
}

void MenuHeaderItemView::mousePressEvent(QMouseEvent* event) {
  // The handler runs on press, not on release.
  if (onClick_) onClick_();
  // Taken here, so the menu neither treats the row as a triggered item nor closes.
  event->accept();
}

// The release is accepted as well, so it never reaches the menu as an item activation.
void MenuHeaderItemView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace zq
