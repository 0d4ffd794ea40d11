/*
 * Keeps at most one tooltip window alive and places it on screen. show either gives new content to
 * the card already on screen, or builds a fresh TooltipPopoverView inside a new TooltipWindow,
 * measures it and places it through updateWindowFrame. The card's size reports, moves of the
 * parent window and a one-time scheduler retry all lead back into updateWindowFrame. generation_
 * ties each card's close and completion callbacks to the show that made them. dismiss hides the
 * window, resets the anchor and centring state, posts the hide notification and then runs the
 * stored dismiss handler.
 */
#include "app/tooltips/TooltipManager.h"

#include <utility>

#include "app/tooltips/TooltipNotificationNames.h"
#include "app/tooltips/TooltipPositioner.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/desktop/Panels.h"
#include "platform/desktop/Screens.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

TooltipManager::TooltipManager(TooltipServices services, QObject* parent) : QObject(parent), services_(services) {
  Q_ASSERT(services_.scheduler && services_.notifications && services_.screens && services_.panels);
  // The observer captures a QPointer, so the closure checks that the manager still exists before
  // calling into it.
  QPointer<TooltipManager> self(this);
  resignObserver_ = services_.notifications->addObserver(TooltipNotificationNames::kApplicationDidResignActive,
                                                         [self](const platform::Notification&) {
                                                           if (self) self->appDidResignActive();
                                                         });
}

// window_ is a QPointer, so data() is null once the window is gone or dismiss has cleared it, and
// deleting null does nothing.
TooltipManager::~TooltipManager() { delete window_.data(); }

bool TooltipManager::isPresented() const { return window_ && window_->isVisible(); }

void TooltipManager::show(const TooltipContent& content, TooltipArrowEdge arrowEdge, const TooltipAnchorTarget& anchor,
                          bool attachToParentWindow, bool centerOnScreen, std::function<void()> onComplete,
                          std::function<void()> onPrevious, std::function<void()> dismissHandler) {
  // With empty content, the current tooltip, its anchor and its handler are all left untouched.
  if (content.pages.isEmpty()) return;
  // A window that is no longer on screen goes first, with its handler and notification. Only
  // then is the new anchor taken: the dismissal forgets the anchor and the centring.
  if (window_ && !(window_->isVisible() && popover_)) dismiss();

  currentAnchor_ = anchor;
  currentArrowEdge_ = arrowEdge;
  // One flag drives both: a tooltip centred for lack of an anchor also survives resigning active.
  shouldCenterOnScreen_ = centerOnScreen;
  suppressDismissOnResign_ = centerOnScreen;
  // Bumped before makeCallbacks, so the new card's callbacks capture this show's number and the
  // previous card's callbacks no longer match it.
  ++generation_;
  TooltipPopoverView::Callbacks callbacks = makeCallbacks(std::move(onComplete), std::move(onPrevious));

  if (window_ && popover_) {
    // The next page of a tour while the previous one shows: same window, new content.
    popover_->setContent(content, arrowEdge, std::move(callbacks));
    // Measured after setContent, so the height reflects the new texts and arrow edge; the same
    // window is then resized and moved.
    currentContentSize_ = measureContentSize(*popover_);
    updateWindowFrame();
    updateParentAttachment(anchor.window(), attachToParentWindow);
    // The previous show's handler is replaced without being run.
    dismissHandler_ = std::move(dismissHandler);
    return;
  }

  auto* popover = new TooltipPopoverView(content, arrowEdge, std::move(callbacks));
  // Measured before any window exists; measureContentSize sizes the card to a fixed width and the
  // screen height to read its fitted height.
  currentContentSize_ = measureContentSize(*popover);
  popover->resize(currentContentSize_);
  popover_ = popover;
  window_ = new TooltipWindow(popover, *services_.panels, false);
  // A move of the attached parent window runs placement again, so the tooltip follows its anchor.
  connect(window_, &TooltipWindow::parentMoved, this, [this] { updateWindowFrame(); });
  // Posted only for a newly created window, before it is placed or shown.
  services_.notifications->post(TooltipNotificationNames::kPracticeOverlayWillShow);

  // Placement fails when the anchor is empty or off screen, or when the positioner returns no
  // frame; the window then exists but stays hidden.
  if (updateWindowFrame()) {
    orderFront();
  } else {
    // One more try once this turn of the loop is over; then it waits for a size report.
    QPointer<TooltipManager> self(this);
    // If this retry also fails, only a later size report through handleSizeChange will show the
    // window.
    services_.scheduler->async([self] {
      if (self && self->updateWindowFrame()) self->orderFront();
    });
  }
  // Attachment and handler are stored even while the window is hidden, so a dismissal before
  // placement still runs the handler.
  updateParentAttachment(anchor.window(), attachToParentWindow);
  dismissHandler_ = std::move(dismissHandler);
}

TooltipPopoverView::Callbacks TooltipManager::makeCallbacks(std::function<void()> onComplete,
                                                            std::function<void()> onPrevious) {
  QPointer<TooltipManager> self(this);
  // Captured by value: the number of the show that is making these callbacks.
  const quint64 generation = generation_;
  TooltipPopoverView::Callbacks callbacks;
  callbacks.isPresented = [self] { return self && self->isPresented(); };
  // A card's close or completion that another show overtook (a handler showed the next step at
  // once) must not close the tooltip that replaced it.
  callbacks.requestClose = [self, generation] {
    if (self && self->generation_ == generation) self->dismiss();
  };
  callbacks.onSizeChange = [self](QSize size) {
    if (self) self->handleSizeChange(size);
  };
  // onComplete runs first and may call show itself; that bumps generation_, so the dismiss below
  // is skipped and the newly shown step stays.
  callbacks.onComplete = [self, generation, onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
    if (self && self->generation_ == generation) self->dismiss();
  };
  callbacks.onPrevious = std::move(onPrevious);
  return callbacks;
}

void TooltipManager::dismiss() {
  // isDismissing_ is cleared again before the notification and the handler run, so those may call
  // show or dismiss normally.
  if (!window_ || isDismissing_) return;
  isDismissing_ = true;
  // Local copy, because window_ is cleared below while the window still has to be ordered out,
  // detached and scheduled for deletion.
  TooltipWindow* window = window_;
  // Hidden now, deleted later: this may run inside one of the card's own button handlers.
  services_.panels->orderOut(*window);
  window->attach(nullptr);
  window->deleteLater();
  window_ = nullptr;
  popover_ = nullptr;
  // Reset before the handler runs, so a show made from inside the handler finds no window, no
  // anchor and no centring, and builds a new tooltip.
  currentAnchor_ = TooltipAnchorTarget();
  shouldCenterOnScreen_ = false;
  suppressDismissOnResign_ = false;
  isDismissing_ = false;
  services_.notifications->post(TooltipNotificationNames::kPracticeOverlayDidHide);
  // The member is emptied before the call, so the handler runs at most once, and a handler that
  // calls show can store its own new handler.
  std::function<void()> handler = std::exchange(dismissHandler_, {});
  if (handler) handler();
}

QSize TooltipManager::measureContentSize(TooltipPopoverView& popover) const {
  // Example: arrow on top, a main screen 900 high, and a card measuring 100: width 210, fitted
  // min(100, 900) = 100, raised to the minimum 132, which gives 210×132.
  const bool horizontal = isHorizontal(currentArrowEdge_);
  const int width = horizontal ? kHorizontalArrowWidth : kVerticalArrowWidth;
  const std::optional<platform::ScreenInfo> main = services_.screens->mainScreen();
  const int limit = main ? int(main->visibleFrame.height()) : kFallbackHeightLimit;
  popover.resize(width, limit);
  const int fitted = std::min(popover.measuredSize().height(), limit);
  const int minimum = horizontal ? kHorizontalArrowMinimumHeight : kVerticalArrowMinimumHeight;
  return {width, std::max(fitted, minimum)};
}

bool TooltipManager::updateWindowFrame() {
  // false means no frame was applied; callers then leave the window hidden.
  if (!window_ || !popover_) return false;
  popover_->resize(currentContentSize_);
  window_->resize(currentContentSize_);
  const QSizeF size(currentContentSize_);
  const platform::Screens& screens = *services_.screens;
  QRectF frame;
  // A centred tooltip aims at its anchor's screen rectangle when the anchor has geometry;
  // otherwise centeredFrame is given no centre.
  if (shouldCenterOnScreen_) {
    std::optional<QPointF> centre;
    if (const std::optional<TooltipAnchorGeometry> geometry = currentAnchor_.geometry(screens)) {
      centre = geometry->screenRect.center();
    }
    frame = TooltipPositioner::centeredFrame(screens, centre, size);
    // An empty rectangle from the positioner means the tooltip cannot be placed.
    if (frame == QRectF()) return false;
  } else {
    if (currentAnchor_.isEmpty() || !currentAnchor_.isOnScreen()) return false;
    frame = TooltipPositioner::anchoredFrame(screens, currentAnchor_.geometry(screens), size, currentArrowEdge_);
    if (frame == QRectF()) return false;
    // A frame at the screen origin is used only for an anchor whose window shows and has a frame.
    if (frame.topLeft() == QPointF(0, 0)) {
      const QWidget* window = currentAnchor_.window();
      if (window && (!window->isVisible() || window->geometry() == QRect(0, 0, 0, 0))) return false;
    }
  }
  // Only the converted origin is rounded; the size comes from currentContentSize_, not from the
  // frame.
  const QRectF topLeft = screens.toTopLeft(frame);
  services_.panels->setFrame(*window_, QRect(qRound(topLeft.x()), qRound(topLeft.y()), currentContentSize_.width(),
                                             currentContentSize_.height()));
  // Taken after the resizes above, so the window's shape matches the card and arrow at their new
  // size.
  window_->setShape(popover_->shape());
  return true;
}

void TooltipManager::updateParentAttachment(QWidget* parentWindow, bool attach) {
  if (!window_) return;
  if (!attach) {
    if (window_->attachedParent()) window_->attach(nullptr);
    return;
  }
  // A null parent leaves any current attachment in place, and the same parent is not attached
  // again.
  if (parentWindow && window_->attachedParent() != parentWindow) window_->attach(parentWindow);
}

void TooltipManager::handleSizeChange(QSize size) {
  // Example: a report of 210×132 while currentContentSize_ is already 210×132 does nothing.
  if (size.width() <= 0 || size.height() <= 0 || size == currentContentSize_) return;
  currentContentSize_ = size;
  // A hidden window that now places successfully is brought to the front; this is the path that
  // finally shows a tooltip whose first placement failed.
  if (updateWindowFrame() && window_ && !window_->isVisible()) orderFront();
}

void TooltipManager::appDidResignActive() {
  // Set only by a show with centerOnScreen, and cleared by dismiss.
  if (suppressDismissOnResign_) {
    logLine("[ZQ-Mac][TooltipManager] Ignoring app resignation while tooltip suppression active");
    return;
  }
  dismiss();
}

void TooltipManager::orderFront() {
  if (window_) services_.panels->orderFront(*window_);
}

}  // namespace zq
