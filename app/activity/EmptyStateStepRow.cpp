/*
 * Builds a numbered step row: a fixed-width bold number, a right-aligned stretching instruction,
 * then one key cap per shortcut key, all in one colour that drops to kDisabledOpacity when
 * disabled. Whether the row reacts to clicks is fixed at construction from the action and the
 * disabled flag. A left-button release inside the row, or a call to click, runs the action only in
 * that case.
 */
#include "app/activity/EmptyStateStepRow.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityLabel.h"

namespace zq {

namespace {

// A key cap: the key's name on a faint rounded square, widened for longer names.
class KeyCap : public ActivityLabel {
 public:
  KeyCap(const QString& key, const DynamicColor& colour, QWidget* parent)
      : ActivityLabel(key, EmptyStateStepRow::kCapFontPixelSize, QFont::Normal, colour, parent) {
    setAlignment(Qt::AlignCenter);
    // The minimum keeps a one-letter cap a 16-point square; longer names grow wider through the
    // side padding while the height stays at 16.
    setMinimumSize(EmptyStateStepRow::kCapSize, EmptyStateStepRow::kCapSize);
    setMaximumHeight(EmptyStateStepRow::kCapSize);
    setContentsMargins(EmptyStateStepRow::kCapPadding, 0, EmptyStateStepRow::kCapPadding, 0);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), EmptyStateStepRow::kCapRadius, EmptyStateStepRow::kCapRadius);
    painter.fillPath(shape, ActivityColors::ink(0.05).resolve(palette()));
    // The painter must end before the label paints its text, since a widget takes only one active
    // painter at a time.
    painter.end();
    ActivityLabel::paintEvent(event);
  }
};

}  // namespace

EmptyStateStepRow::EmptyStateStepRow(const QString& number, const QString& text, const QStringList& shortcut,
                                     bool disabled, std::function<void()> action, QWidget* parent)
    : QWidget(parent), disabled_(disabled), action_(std::move(action)), shortcut_(shortcut) {
  const DynamicColor colour =
      ActivityColors::ink(ActivityColors::kSecondaryText).withOpacity(disabled ? kDisabledOpacity : 1.0);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  auto* numberLabel = new ActivityLabel(number, kFontPixelSize, QFont::Bold, colour, this);
  numberLabel->setFixedWidth(kNumberWidth);
  row->addWidget(numberLabel);
  text_ = new ActivityLabel(text, kFontPixelSize, QFont::Normal, colour, this);
  text_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(text_, 1);
  if (!shortcut.isEmpty()) {
    auto* caps = new QHBoxLayout();
    caps->setSpacing(kCapSpacing);
    for (const QString& key : shortcut) caps->addWidget(new KeyCap(key, colour, this));
    row->addLayout(caps);
  }
  // The cursor is set once; disabled_ and action_ never change after construction.
  if (isClickable()) setCursor(Qt::PointingHandCursor);
}

QString EmptyStateStepRow::text() const { return text_->text(); }

void EmptyStateStepRow::click() {
  if (isClickable()) action_();
}

void EmptyStateStepRow::mouseReleaseEvent(QMouseEvent* event) {
  // Requiring the release inside the row lets a press be cancelled by dragging out before letting
  // go.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zq
