/*
 * Paints one stage label: the title, a check mark once the stage is done, and a one-pixel divider.
 * `labelWidth` is shared by `sizeHint` and `paintEvent`, so the divider always starts where the
 * label ends.
 */
#include "app/onboarding/ProgressStageView.h"

#include <QPainter>

#include "app/ui/SymbolImage.h"
#include "app/ui/SystemFont.h"

namespace zq {

ProgressStageView::ProgressStageView(const QString& title, bool isCurrent, bool isCompleted, bool showsDivider,
                                     int height, int spacing, QWidget* parent)
    : QWidget(parent),
      title_(title),
      isCurrent_(isCurrent),
      isCompleted_(isCompleted),
      showsDivider_(showsDivider),
      height_(height),
      spacing_(spacing) {
  // Only stages that have a divider grow horizontally. The extra width is split among them, and
  // the last stage stays at its hinted width.
  setSizePolicy(showsDivider ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(title);
}

int ProgressStageView::labelWidth() const {
  // The weight here must match the one used in `paintEvent`; otherwise the divider overlaps the
  // title or leaves a gap.
  const QFontMetrics metrics(SystemFont::ofSize(kTitleFontSize, isTitleBold() ? QFont::DemiBold : QFont::Normal));
  // For example, a 60-pixel title that is completed gives 60 + 4 + 10 = 74.
  return metrics.horizontalAdvance(title_) + (isCompleted_ ? kTitleSpacing + kCheckFontSize : 0);
}

QSize ProgressStageView::sizeHint() const {
  const QFontMetrics metrics(SystemFont::ofSize(kTitleFontSize));
  // The spacing on each side of the divider, plus its one-pixel line. The height is never below
  // the font's height.
  return {labelWidth() + (showsDivider_ ? 2 * spacing_ + 1 : 0), std::max(height_, metrics.height())};
}

void ProgressStageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont font = SystemFont::ofSize(kTitleFontSize, isTitleBold() ? QFont::DemiBold : QFont::Normal);
  painter.setFont(font);
  painter.setPen(QColor::fromRgbF(0, 0, 0, titleOpacity()));
  const int textWidth = QFontMetrics(font).horizontalAdvance(title_);
  painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, title_);
  if (isCompleted_) {
    const QPixmap check = symbolImage(QStringLiteral("checkmark"), kCheckFontSize,
                                      QColor::fromRgbF(0, 0, 0, kStrongOpacity), devicePixelRatioF());
    // Centres the check vertically: with a height of 16, (16 − 10) / 2 = 3.
    painter.drawPixmap(textWidth + kTitleSpacing, (height() - kCheckFontSize) / 2, check);
  }
  if (!showsDivider_) return;
  const int left = labelWidth() + spacing_;
  const int right = width() - spacing_;
  // When the stage is too narrow, no divider is drawn.
  if (right <= left) return;
  // Offsetting by half a pixel centres the one-pixel line on the midline.
  painter.fillRect(QRectF(left, height() / 2.0 - 0.5, right - left, 1), QColor::fromRgbF(0, 0, 0, dividerOpacity()));
}

}  // namespace zq
