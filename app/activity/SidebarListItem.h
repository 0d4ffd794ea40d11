#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <functional>

#include "app/activity/ActivityItem.h"
#include "app/activity/ActivityServices.h"
#include "app/activity/SidebarSwipe.h"

namespace zq {

// One application row of the sidebar: icon, name and the number of its loaded rewrites, with one
// highlight for the selected and the hovered row. A click selects the application; dragging the
// row left reveals a red "Delete" that runs the sidebar's delete action (no confirmation).
class SidebarListItem : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 26;
  static constexpr int kOuterPadding = 10;
  static constexpr int kInnerPadding = 10;
  static constexpr int kSpacing = 5;
  static constexpr int kIconSize = 16;
  static constexpr qreal kIconRadius = 3;
  static constexpr qreal kCornerRadius = 5;
  static constexpr int kDeleteWidth = 60;
  static constexpr int kDeleteTrailing = 10;
  static constexpr int kNamePixelSize = 13;
  static constexpr int kBadgePixelSize = 12;
  // The swipe spring, as an ease of about the spring's settle time.
  static constexpr int kSwipeAnimationMs = 250;

  SidebarListItem(const ActivityItem& item, bool isSelected, std::function<void()> action,
                  std::function<void()> onDelete, ActivityServices& services, QWidget* parent = nullptr);

  const ActivityItem& item() const { return item_; }
  bool isSelected() const { return isSelected_; }
  void setSelected(bool selected);
  bool isHovering() const { return isHovering_; }
  const SidebarSwipe& swipe() const { return swipe_; }
  // The offset painted right now (the swipe's target once any animation ends).
  qreal paintedOffset() const { return paintedOffset_; }
  QAbstractButton* deleteButton() const { return delete_; }

  void handleTap();
  void hoverChanged(bool hovering);
  void dragChanged(qreal translation);
  void dragEnded(qreal translation);
  void deletePressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void sendEvent(const QString& event, const QString& control, const QString& controlType) const;
  void settle(bool animated);
  void showOffset(qreal offset);
  QRectF rowRect() const;

  ActivityItem item_;
  bool isSelected_;
  std::function<void()> action_;
  std::function<void()> onDelete_;
  ActivityServices& services_;
  bool isHovering_ = false;
  SidebarSwipe swipe_;
  qreal paintedOffset_ = 0;
  QVariantAnimation spring_;
  QAbstractButton* delete_ = nullptr;
  // The drag in progress.
  bool pressed_ = false;
  bool dragging_ = false;
  qreal pressX_ = 0;
};

}  // namespace zq
