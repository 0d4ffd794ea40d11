/*
 * Gives a widget hover help by filtering its events and those of its window. Enter schedules a
 * show after hoverDelay_, and leave or a press cancels it and hides the bubble. Every move,
 * resize, show or reparent refreshes anchorScreenRect_, and a bubble already up follows it. The
 * methods share isHovering_ (pointer inside), showTooltip_ (bubble wanted), anchorScreenRect_
 * (zero until first reported) and hoverWorkItem_ (the pending show). Scheduled callbacks hold a
 * QPointer, so they do nothing once the modifier is gone.
 */
#include "app/tooltips/HoverTooltipModifier.h"

#include <QEvent>
#include <QWidget>

#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/TooltipContainerModifier.h"
#include "platform/desktop/Screens.h"

namespace zq {

namespace {

// Below and automatic both fall through to below; resolve() never passes automatic here.
HoverTooltipResolvedPlacement explicitSide(HoverTooltipPlacement placement) {
  switch (placement) {
    case HoverTooltipPlacement::above:
      return HoverTooltipResolvedPlacement::above;
    case HoverTooltipPlacement::left:
      return HoverTooltipResolvedPlacement::left;
    case HoverTooltipPlacement::right:
      return HoverTooltipResolvedPlacement::right;
    case HoverTooltipPlacement::below:
    case HoverTooltipPlacement::automatic:
      break;
  }
  return HoverTooltipResolvedPlacement::below;
}

}  // namespace

// The widget is the QObject parent, so the modifier is deleted with it. The window is watched from
// the start, so window moves are tracked before any reparent.
HoverTooltipModifier::HoverTooltipModifier(QWidget& widget) : QObject(&widget), widget_(widget) {
  setObjectName(QStringLiteral("hoverTooltipModifier"));
  widget_.setAttribute(Qt::WA_Hover);
  widget_.installEventFilter(this);
  watchWindow();
}

HoverTooltipModifier::~HoverTooltipModifier() {
  // The control is going away (possibly under the pointer): nothing may run for it any more.
  cancelPendingShow();
  // The isShowingFor check leaves alone a bubble that belongs to another control.
  HoverTooltipManager* manager = HoverTooltipManager::shared();
  if (manager && manager->isShowingFor(this)) manager->hide();
}

HoverTooltipModifier* HoverTooltipModifier::apply(QWidget& widget, const QString& text, HoverTooltipPlacement placement,
                                                  std::optional<double> bubblePadding, std::optional<double> maxWidth,
                                                  platform::Millis hoverDelay) {
  // A second apply on the same widget reuses the modifier, so no second filter or report is set
  // up.
  HoverTooltipModifier* modifier = of(widget);
  if (!modifier) {
    modifier = new HoverTooltipModifier(widget);
    // Where the control is, once it has been laid out.
    if (HoverTooltipManager* manager = HoverTooltipManager::shared()) {
      // If the widget, and with it the modifier, is destroyed before the loop turns, the guarded
      // pointer is null and report is skipped.
      QPointer<HoverTooltipModifier> self(modifier);
      manager->services().scheduler->async([self] {
        if (self) self->report();
      });
    }
  }
  // New settings are only stored; a bubble already showing keeps its text until it is shown again.
  modifier->text_ = text;
  modifier->placement_ = placement;
  modifier->bubblePadding_ = bubblePadding;
  modifier->maxWidth_ = maxWidth;
  modifier->hoverDelay_ = hoverDelay;
  return modifier;
}

// Only direct children are searched, so a modifier on a nested child is not found for its
// ancestor.
HoverTooltipModifier* HoverTooltipModifier::of(const QWidget& widget) {
  return widget.findChild<HoverTooltipModifier*>(QString(), Qt::FindDirectChildrenOnly);
}

QString HoverTooltipModifier::textOf(const QWidget& widget) {
  const HoverTooltipModifier* modifier = of(widget);
  return modifier ? modifier->text() : QString();
}

HoverTooltipResolvedPlacement HoverTooltipModifier::resolve(HoverTooltipPlacement placement, const QRectF& anchor,
                                                            const std::optional<QRectF>& mainVisibleFrame,
                                                            const std::optional<QRectF>& containerBounds) {
  if (placement != HoverTooltipPlacement::automatic) return explicitSide(placement);
  // A main frame of zero width falls back to the container bounds. For a frame of 0,0,1440,900 the
  // centre y is 450: an anchor centred at 700 gets below, at 200 gets above, and at exactly 450
  // gets below.
  const std::optional<QRectF> reference =
      mainVisibleFrame && mainVisibleFrame->width() > 0 ? mainVisibleFrame : containerBounds;
  if (!reference || reference->width() <= 0 || reference->height() <= 0) return HoverTooltipResolvedPlacement::below;
  // y grows upwards: the upper half has the larger y.
  return anchor.center().y() >= reference->center().y() ? HoverTooltipResolvedPlacement::below
                                                        : HoverTooltipResolvedPlacement::above;
}

// The filter always returns false, so every event, presses included, still reaches the widget and
// its window.
bool HoverTooltipModifier::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &widget_) {
    switch (event->type()) {
      case QEvent::Enter:
        hover(true);
        break;
      case QEvent::Leave:
        hover(false);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        interrupt();  // never consumed: the control's own click still happens
        break;
      // A new parent can mean a new window, so the window is watched again before reporting.
      case QEvent::ParentChange:
        watchWindow();
        report();
        break;
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
        report();
        break;
      default:
        break;
    }
  } else if (watched == watchedWindow_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    report();
  }
  return false;
}

// When the widget is top-level, window() is the widget itself; its events already arrive, so no
// second filter is installed.
void HoverTooltipModifier::watchWindow() {
  QWidget* window = widget_.window();
  if (window == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = window != &widget_ ? window : nullptr;
  if (watchedWindow_) watchedWindow_->installEventFilter(this);
}

void HoverTooltipModifier::cancelPendingShow() {
  if (hoverWorkItem_) hoverWorkItem_->cancel();
  hoverWorkItem_.reset();
}

// Each enter or leave first cancels any pending show, so at most one is ever queued.
void HoverTooltipModifier::hover(bool entered) {
  isHovering_ = entered;
  cancelPendingShow();
  HoverTooltipManager* manager = HoverTooltipManager::shared();
  if (!manager) return;
  if (entered) {
    QPointer<HoverTooltipModifier> self(this);
    hoverWorkItem_ = manager->services().scheduler->after(hoverDelay_, [self] {
      if (self) self->showBubble();
    });
    return;
  }
  // Clearing showTooltip_ stops follow and placeAgain from repositioning after the pointer has
  // left.
  showTooltip_ = false;
  manager->hide();
}

// isHovering_ stays true, but with the show cancelled, nothing appears until a new Enter.
void HoverTooltipModifier::interrupt() {
  cancelPendingShow();
  showTooltip_ = false;
  HoverTooltipManager::hideShared();
}

void HoverTooltipModifier::showBubble() {
  hoverWorkItem_.reset();
  HoverTooltipManager* manager = HoverTooltipManager::shared();
  // isHovering_ is re-checked because the pointer may have left while the show was queued.
  if (!isHovering_ || !manager) return;
  showTooltip_ = true;
  if (anchorScreenRect_ == QRectF() || text_.isEmpty()) return;  // not seen on screen yet, or nothing to say
  const platform::Screens& screens = *manager->services().screens;
  std::optional<QRectF> mainVisibleFrame;
  if (const std::optional<platform::ScreenInfo> main = screens.mainScreen()) mainVisibleFrame = main->visibleFrame;
  // The side is chosen once here; later repositioning keeps it.
  const HoverTooltipResolvedPlacement side = resolve(placement_, anchorScreenRect_, mainVisibleFrame,
                                                     TooltipContainerModifier::containerBounds(widget_, screens));
  manager->show(text_, side, bubblePadding_, maxWidth_, anchorScreenRect_, anchorWindow_, this);
  QPointer<HoverTooltipModifier> self(this);
  // This call is not kept in hoverWorkItem_, so leaving does not cancel it; placeAgain re-checks
  // the state instead.
  manager->services().scheduler->after(kSecondPlacementDelay, [self] {
    if (self) self->placeAgain();
  });
}

void HoverTooltipModifier::placeAgain() {
  HoverTooltipManager* manager = HoverTooltipManager::shared();
  if (!manager || !showTooltip_ || !isHovering_ || anchorScreenRect_ == QRectF()) return;
  manager->reposition(anchorScreenRect_, anchorWindow_);
}

// A hidden widget is not measured, so anchorScreenRect_ keeps its last visible position. An
// unchanged rectangle returns before follow, but anchorWindow_ is refreshed either way.
void HoverTooltipModifier::report() {
  HoverTooltipManager* manager = HoverTooltipManager::shared();
  if (!manager || !widget_.isVisible()) return;
  const QRectF global(QPointF(widget_.mapToGlobal(QPoint(0, 0))), QSizeF(widget_.size()));
  anchorWindow_ = widget_.window();
  const QRectF rect = manager->services().screens->fromTopLeft(global);
  if (rect == anchorScreenRect_) return;
  anchorScreenRect_ = rect;
  follow(rect);
}

void HoverTooltipModifier::follow(const QRectF& rect) {
  HoverTooltipManager* manager = HoverTooltipManager::shared();
  if (!manager || !showTooltip_ || rect == QRectF()) return;
  manager->reposition(rect, anchorWindow_);
}

}  // namespace zq
