/*
 * Paints a fixed-size review card centred in the widget: a cached soft shadow, a translucent white
 * rounded card, and an edit area clipped to 388 by 58 holding a header and two lines of sample
 * runs. The Apply button is the only child widget. resizeEvent places it under the edit area,
 * flush with the area's right edge, and drops the cached shadow so the next paint renders it again
 * for the new size. Clicking Apply only calls the owner's setter with true.
 */
#include "app/onboarding/OnboardingReviewPopover.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/onboarding/LightAppearance.h"
#include "app/onboarding/SoftShadow.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

const QString OnboardingReviewPopover::kTitle = QStringLiteral("Review Changes for Zenquill");

namespace {

constexpr int kTextPixelSize = 13;

// Black at the given alpha, used for the shadows, the outline, the text and the removed-run tint.
QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, opacity); }

QList<SoftShadow::Layer> cardShadows() { return {{black(0.25), 20, QPointF(0, 10)}, {black(0.25), 3, QPointF(0, 0)}}; }

}  // namespace

const QList<QList<OnboardingReviewPopover::Run>>& OnboardingReviewPopover::sampleLines() {
  // The removed wording keeps its ASCII apostrophe; the correction uses the typographic one.
  static const QList<QList<Run>> lines = {
      {{RunKind::Plain, QStringLiteral("The")},
       {RunKind::Removed, QStringLiteral("defendent's wrong doings")},
       {RunKind::Inserted, QStringLiteral("Defendant\u2019s conduct")},
       {RunKind::Plain, QStringLiteral("is")}},
      // "barred" starts the second line: at the popover's fixed width the first line has no room for it.
      {{RunKind::Plain, QStringLiteral("barred by the")},
       {RunKind::Removed, QStringLiteral("Statue")},
       {RunKind::Inserted, QStringLiteral("Statute")},
       {RunKind::Plain, QStringLiteral("of Limitations.")}},
  };
  return lines;
}

OnboardingReviewPopover::OnboardingReviewPopover(SetHasAppliedChanges setHasAppliedChanges, QWidget* parent)
    : QWidget(parent), setHasAppliedChanges_(std::move(setHasAppliedChanges)) {
  LightAppearance::apply(*this);
  setAccessibleName(tr("Review changes"));
  // Parented to this widget, so it goes with it; its position is set in resizeEvent.
  apply_ = new StyledButton(tr("Apply"), ProminentButtonStyle{SystemColors::accent(), kApplyCornerRadius}, this);
  connect(apply_, &QAbstractButton::clicked, this, [this]() {
    // An empty setter makes Apply do nothing.
    if (setHasAppliedChanges_) setHasAppliedChanges_(true);
  });
  // Sizes the widget to the card plus the shadow margins; the button is placed when the resize
  // event is handled.
  resize(sizeHint());
}

int OnboardingReviewPopover::cardHeight() const {
  // Example: with a button 22 tall, 10 + 58 + 15 + 22 + 10 = 115.
  return kCardPadding + kEditAreaHeight + kCardSpacing + apply_->sizeHint().height() + kCardPadding;
}

QSize OnboardingReviewPopover::sizeHint() const {
  // Adds 32 on each side for the shadows: 408 + 64 = 472 wide and, for a 115 card, 179 tall.
  return QSize(kCardWidth, cardHeight()) + QSize(2 * kShadowMargin, 2 * kShadowMargin);
}

QRect OnboardingReviewPopover::cardRect() const {
  // Centred in whatever room the owner gives; never wider than the card's own width.
  const QSize card(kCardWidth, cardHeight());
  // Integer halves: a 472-wide widget puts the card at x 32, while a widget narrower than 408
  // gives a negative x and the card overhangs both sides equally.
  return QRect(QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card);
}

void OnboardingReviewPopover::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QRect card = cardRect();
  const QSize button = apply_->sizeHint();
  const int rowTop = card.top() + kCardPadding + kEditAreaHeight + kCardSpacing;
  // The edit area's right edge, card left + 10 + 388, is 10 in from the card's right side; the
  // button's right edge is put there.
  const int rowRight = card.left() + kCardPadding + kEditAreaWidth;
  apply_->setGeometry(rowRight - button.width(), rowTop, button.width(), button.height());
  // A null image tells paintEvent to render the shadow again at the new size.
  shadow_ = {};
}

void OnboardingReviewPopover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = cardRect();
  // Rendered over the whole widget and then reused by every repaint until the next resize clears
  // it.
  if (shadow_.isNull()) shadow_ = SoftShadow::render(rect(), card, kCornerRadius, cardShadows(), devicePixelRatioF());
  painter.drawImage(QPointF(0, 0), shadow_);

  QPainterPath shape;
  shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
  painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.88));
  painter.setPen(QPen(black(0.1), 0.5));
  painter.drawPath(shape);

  // The edit area clips what does not fit: its size is fixed whatever the lines need.
  const QRectF area(card.left() + kCardPadding, card.top() + kCardPadding, kEditAreaWidth, kEditAreaHeight);
  painter.save();
  painter.setClipRect(area);
  painter.setFont(SystemFont::ofSize(kTextPixelSize, QFont::DemiBold));
  painter.setPen(black(0.5));
  painter.drawText(QRectF(area.left(), area.top(), area.width(), kHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   kTitle);

  // Lines start 24 below the area's top (header 14, gap 10) and each takes 16 + 2, so the two
  // lines end at 24 + 16 + 2 + 16 = 58, the area's full height.
  qreal top = area.top() + kHeaderHeight + kHeaderSpacing;
  for (const QList<Run>& line : sampleLines()) {
    qreal x = area.left();
    for (const Run& run : line) {
      // A fresh font for each run, so strike-out applies only to removed runs.
      QFont font = SystemFont::ofSize(kTextPixelSize);
      font.setStrikeOut(run.kind == RunKind::Removed);
      // A run that would pass the area's edge ends in an ellipsis rather than a cut letter.
      const QFontMetricsF metrics(font);
      // Room left for the text after both run paddings, held at zero or above.
      const qreal room = std::max<qreal>(0, area.right() - x - 2 * kRunPadding);
      const QString text =
          metrics.horizontalAdvance(run.text) > room ? metrics.elidedText(run.text, Qt::ElideRight, room) : run.text;
      // Each box is the text width plus 1 pixel on each side, and the next run starts at its right
      // edge, so that padding is the only gap between words.
      const QRectF box(x, top, metrics.horizontalAdvance(text) + 2 * kRunPadding, kRunHeight);
      if (run.kind != RunKind::Plain) {
        QPainterPath background;
        background.addRoundedRect(box, 1, 1);
        painter.fillPath(background,
                         run.kind == RunKind::Removed ? black(0.03) : QColor::fromRgbF(0.4, 0.6, 0.8, 0.32));
      }
      painter.setFont(font);
      // Removed words are drawn lighter (0.25) than plain and inserted ones (0.85).
      painter.setPen(run.kind == RunKind::Removed ? black(0.25) : black(0.85));
      painter.drawText(box, Qt::AlignCenter, text);
      x = box.right();
    }
    top += kRunHeight + kLineSpacing;
  }
  // Drops the edit area's clip together with the font and pen set inside it.
  painter.restore();
}

}  // namespace zq
