#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <optional>

#include "app/tooltips/HoverTooltipPlacement.h"
#include "app/tooltips/HoverTooltipResolvedPlacement.h"
#include "platform/foundation/Scheduler.h"

class QWidget;

namespace zq {

class HoverTooltipManager;

// Hover help on a control: while the pointer rests on it for `hoverDelay`, the shared
// HoverTooltipManager shows a bubble with its text on the requested side; leaving hides it, and a
// press on the control (which still reaches the control) hides it until the pointer leaves and
// comes back. The bubble follows the control when it or its window moves, on the side chosen
// when it was shown. The modifier is an event filter owned by the control: a control destroyed
// under the pointer takes its pending show and its bubble with it. Main thread only.
class HoverTooltipModifier : public QObject {
  Q_OBJECT

 public:
  // The bubble is placed once more this long after it was shown, once it has been laid out.
  static constexpr platform::Millis kSecondPlacementDelay{50};

  // Gives `widget` hover help, or changes the help it has. A delay of 0 shows the bubble on the
  // next turn of the loop after the pointer enters.
  static HoverTooltipModifier* apply(QWidget& widget, const QString& text,
                                     HoverTooltipPlacement placement = HoverTooltipPlacement::below,
                                     std::optional<double> bubblePadding = std::nullopt,
                                     std::optional<double> maxWidth = std::nullopt,
                                     platform::Millis hoverDelay = platform::Millis(0));
  // The hover help a widget has, if any.
  static HoverTooltipModifier* of(const QWidget& widget);
  // Its text, empty when it has none.
  static QString textOf(const QWidget& widget);

  // The side an automatic placement takes for a control at `anchor`: below in the upper half of
  // the main screen's visible frame (exactly the middle included), above in the lower half; the
  // container's bounds when there is no screen; below when there is neither.
  static HoverTooltipResolvedPlacement resolve(HoverTooltipPlacement placement, const QRectF& anchor,
                                               const std::optional<QRectF>& mainVisibleFrame,
                                               const std::optional<QRectF>& containerBounds);

  QString text() const { return text_; }
  HoverTooltipPlacement placement() const { return placement_; }
  std::optional<double> bubblePadding() const { return bubblePadding_; }
  std::optional<double> maxWidth() const { return maxWidth_; }
  platform::Millis hoverDelay() const { return hoverDelay_; }
  bool isHovering() const { return isHovering_; }
  bool wantsBubble() const { return showTooltip_; }
  bool hasPendingShow() const { return hoverWorkItem_ && !hoverWorkItem_->isCancelled(); }
  // Where the control was last seen on screen, in the placement space; zero before that.
  QRectF anchorScreenRect() const { return anchorScreenRect_; }

  ~HoverTooltipModifier() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit HoverTooltipModifier(QWidget& widget);
  void hover(bool entered);
  void interrupt();
  void showBubble();
  void placeAgain();
  void report();
  void follow(const QRectF& rect);
  void watchWindow();
  void cancelPendingShow();

  QWidget& widget_;
  QString text_;
  HoverTooltipPlacement placement_ = HoverTooltipPlacement::below;
  std::optional<double> bubblePadding_;
  std::optional<double> maxWidth_;
  platform::Millis hoverDelay_{0};
  QRectF anchorScreenRect_;
  QPointer<QWidget> anchorWindow_;
  QPointer<QWidget> watchedWindow_;
  bool isHovering_ = false;
  bool showTooltip_ = false;
  platform::WorkItemRef hoverWorkItem_;
};

}  // namespace zq
