/*
 * A sidebar row that turns raw mouse input into either a tap or a horizontal swipe, keeps the
 * swipe's state in a SidebarSwipe and paints itself shifted by that swipe's offset. A press
 * records its x position, moves past the minimum distance become drag updates that shift the
 * painted offset at once, and the release hands the final translation to the swipe. After that,
 * settle() animates from the painted offset to the swipe's resting offset. The painted offset also
 * drives the opacity of a painted Delete button, which takes clicks only while the row is open.
 * Deleting runs a callback that may destroy the row itself.
 */
#include "app/activity/SidebarListItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "app/activity/ActivityColors.h"
#include "app/activity/ActivityHoverHelp.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {

// Alpha of the red fill; the painter's drag-driven opacity is applied on top of it.
constexpr qreal kDeleteFillOpacity = 0.85;
constexpr int kDeletePixelSize = 12;

// The red button the swipe reveals; painted, so its opacity can follow the drag.
class DeleteButton : public QAbstractButton {
 public:
  explicit DeleteButton(QWidget* parent) : QAbstractButton(parent) {
    setText(QStringLiteral("Delete"));
    // Covers the full row height, so the revealed area is one solid rounded block.
    setFixedSize(SidebarListItem::kDeleteWidth, SidebarListItem::kRowHeight);
    setCursor(Qt::PointingHandCursor);
  }
  void setOpacity(qreal opacity) {
    opacity_ = opacity;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // At offset 0 or any rightward offset the opacity is 0, so nothing is drawn.
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), SidebarListItem::kCornerRadius, SidebarListItem::kCornerRadius);
    QColor red(Qt::red);
    red.setAlphaF(float(kDeleteFillOpacity));
    painter.fillPath(shape, red);
    painter.setPen(Qt::white);
    painter.setFont(SystemFont::ofSize(kDeletePixelSize, QFont::DemiBold));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  qreal opacity_ = 0;
};

}  // namespace

SidebarListItem::SidebarListItem(const ActivityItem& item, bool isSelected, std::function<void()> action,
                                 std::function<void()> onDelete, ActivityServices& services, QWidget* parent)
    : QWidget(parent),
      item_(item),
      isSelected_(isSelected),
      action_(std::move(action)),
      onDelete_(std::move(onDelete)),
      services_(services) {
  setFixedHeight(kRowHeight);
  // Without mouse tracking, move events arrive only while a button is held, which is exactly when
  // a drag can happen.
  setMouseTracking(false);
  delete_ = new DeleteButton(this);
  ActivityHoverHelp::below(*delete_, QStringLiteral("Delete history for this app"));
  connect(delete_, &QAbstractButton::clicked, this, [this] { deletePressed(); });
  spring_.setDuration(kSwipeAnimationMs);
  spring_.setEasingCurve(QEasingCurve::OutCubic);
  // Each animation frame goes through showOffset, so the Delete opacity follows the spring as
  // well.
  connect(&spring_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { showOffset(value.toReal()); });
  // The swipe starts closed, so this paints offset 0 with no animation and makes Delete ignore
  // clicks.
  settle(false);
}

// The visible row, inset by kOuterPadding on both sides; a width of 200 gives x 10 and width 180.
QRectF SidebarListItem::rowRect() const { return QRectF(kOuterPadding, 0, width() - 2 * kOuterPadding, kRowHeight); }

void SidebarListItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The button stays fixed while the painted content slides; with width 200, rowRect's right edge
  // is 190, so x = 190 - 10 - 60 = 120.
  delete_->move(int(rowRect().right()) - kDeleteTrailing - kDeleteWidth, 0);
}

void SidebarListItem::showOffset(qreal offset) {
  paintedOffset_ = offset;
  // Offset -35 gives -35 / -70 = 0.5; a positive offset gives a negative ratio, which is clamped
  // to 0.
  static_cast<DeleteButton*>(delete_)->setOpacity(std::clamp(offset / SidebarSwipe::kOpenOffset, qreal(0), qreal(1)));
  update();
}

void SidebarListItem::settle(bool animated) {
  // Clicks reach the Delete button only while the row is open.
  delete_->setAttribute(Qt::WA_TransparentForMouseEvents, !swipe_.isSwipedOpen());
  spring_.stop();
  // Jumps straight to the target when no animation is wanted or nothing would move.
  if (!animated || paintedOffset_ == swipe_.dragOffset()) {
    showOffset(swipe_.dragOffset());
    return;
  }
  // Starting from the painted offset, not the old target, means an interrupted animation continues
  // from where it visibly is.
  spring_.setStartValue(paintedOffset_);
  spring_.setEndValue(swipe_.dragOffset());
  spring_.start();
}

void SidebarListItem::sendEvent(const QString& event, const QString& control, const QString& controlType) const {
  services_.events.send(event, ActivityEvents::kSidebar, control, controlType,
                        {{QStringLiteral("targetBundleId"), item_.bundleId}});
}

void SidebarListItem::setSelected(bool selected) {
  isSelected_ = selected;
  update();
}

void SidebarListItem::handleTap() {
  // On an open row a tap only closes it; it does not select the application.
  if (swipe_.isSwipedOpen()) {
    swipe_.close();
    settle(true);
    return;
  }
  sendEvent(QStringLiteral("activity_window_sidebar_app_selected"), QStringLiteral("app_row_select"),
            QStringLiteral("row"));
  if (action_) action_();
}

void SidebarListItem::hoverChanged(bool hovering) {
  isHovering_ = hovering;
  update();
}

void SidebarListItem::dragChanged(qreal translation) {
  swipe_.dragChanged(translation);
  // Stopping the spring hands the offset to the pointer, so a running animation cannot overwrite
  // the drag.
  spring_.stop();
  showOffset(swipe_.dragOffset());
}

void SidebarListItem::dragEnded(qreal translation) {
  swipe_.dragEnded(translation);
  settle(true);
}

void SidebarListItem::deletePressed() {
  sendEvent(QStringLiteral("activity_window_sidebar_app_delete_pressed"), QStringLiteral("app_row_delete"),
            QStringLiteral("button"));
  // The callback may delete this widget, and the guard detects that before any member is touched.
  QPointer<SidebarListItem> self(this);
  if (onDelete_) onDelete_();
  // The reload that follows replaces every row, later; until then this one closes.
  if (!self) return;
  swipe_.close();
  settle(true);
}

void SidebarListItem::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hoverChanged(true);
}

void SidebarListItem::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hoverChanged(false);
}

void SidebarListItem::mousePressEvent(QMouseEvent* event) {
  // Presses with other buttons start no drag or tap and are passed to the base class.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  dragging_ = false;
  pressX_ = event->position().x();
}

void SidebarListItem::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const qreal translation = event->position().x() - pressX_;
  // Small movements are ignored until the first one reaches the minimum; after that every move
  // counts, even one back near zero.
  if (!dragging_ && std::abs(translation) < SidebarSwipe::kMinimumDragDistance) return;
  dragging_ = true;
  dragChanged(translation);
}

void SidebarListItem::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
    dragEnded(event->position().x() - pressX_);
    return;
  }
  // A release without a drag counts as a tap only inside the widget, so a vertical move off the
  // row cancels it.
  if (rect().contains(event->position().toPoint())) handleTap();
}

void SidebarListItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // All painted content shifts together by the current offset.
  const QRectF content = rowRect().translated(paintedOffset_, 0);
  if (isSelected_ || isHovering_) {
    QPainterPath highlight;
    highlight.addRoundedRect(content, kCornerRadius, kCornerRadius);
    painter.fillPath(highlight, ActivityColors::hoverFill().resolve(palette()));
  }
  const QRectF iconRect(content.left() + kInnerPadding, (kRowHeight - kIconSize) / 2.0, kIconSize, kIconSize);
  QPainterPath iconShape;
  iconShape.addRoundedRect(iconRect, kIconRadius, kIconRadius);
  // A placeholder square fills the icon slot when there is no image.
  if (item_.icon.isNull()) {
    painter.fillPath(iconShape, ActivityColors::ink(0.1, 0.05).resolve(palette()));
  } else {
    painter.save();
    painter.setClipPath(iconShape);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(iconRect, item_.icon);
    painter.restore();
  }
  qreal right = content.right() - kInnerPadding;
  // The badge is drawn only for counts of 1 or more; it moves the name's right limit left by its
  // width plus kSpacing.
  if (item_.badgeCount >= 1) {
    const QFont badgeFont = SystemFont::ofSize(kBadgePixelSize, QFont::Medium);
    const QString badge = QString::number(item_.badgeCount);
    const qreal badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(badge);
    painter.setFont(badgeFont);
    painter.setPen(ActivityColors::ink(ActivityColors::kSecondaryText).resolve(palette()));
    painter.drawText(QRectF(right - badgeWidth, 0, badgeWidth, kRowHeight), Qt::AlignVCenter | Qt::AlignRight, badge);
    right -= badgeWidth + kSpacing;
  }
  const QFont nameFont = SystemFont::ofSize(kNamePixelSize);
  const qreal nameLeft = iconRect.right() + kSpacing;
  // The width is clamped at 0 for very narrow rows, and the name is elided to fit the remaining
  // room.
  const QRectF nameRect(nameLeft, 0, std::max<qreal>(0, right - nameLeft), kRowHeight);
  painter.setFont(nameFont);
  painter.setPen(ActivityColors::ink(ActivityColors::kPrimaryText).resolve(palette()));
  painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(nameFont).elidedText(item_.name, Qt::ElideRight, nameRect.width()));
}

}  // namespace zq
