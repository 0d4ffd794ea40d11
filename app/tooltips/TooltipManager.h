#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>

#include "app/tooltips/TooltipAnchorTarget.h"
#include "app/tooltips/TooltipArrowEdge.h"
#include "app/tooltips/TooltipContent.h"
#include "app/tooltips/TooltipPopoverView.h"
#include "app/tooltips/TooltipServices.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/foundation/NotificationCenter.h"

namespace zq {

// Owns the one guided tooltip on screen: a TooltipWindow holding a TooltipPopoverView, placed
// against its anchor (or centred on the screen), placed again when the card reports a new size
// or the window it is attached to moves, and closed on request, on completion or when the
// application stops being active (unless centred). A new tooltip window is announced with
// "PracticeOverlayWillShow" and its dismissal with "PracticeOverlayDidHide". The application
// makes one. Main thread only.
class TooltipManager : public QObject {
  Q_OBJECT

 public:
  // The size a tooltip starts with before the card is measured.
  static constexpr QSize kInitialContentSize{210, 126};
  // The card with an arrow beside it, and with one above or below it; height minimums of each.
  static constexpr int kHorizontalArrowWidth = 216;
  static constexpr int kVerticalArrowWidth = 210;
  static constexpr int kHorizontalArrowMinimumHeight = 126;
  static constexpr int kVerticalArrowMinimumHeight = 132;
  // The height limit of a measurement when there is no screen.
  static constexpr int kFallbackHeightLimit = 2000;

  explicit TooltipManager(TooltipServices services, QObject* parent = nullptr);
  ~TooltipManager() override;

  // Shows `content` with its arrow on `arrowEdge` pointing at `anchor` (an empty anchor with
  // `centerOnScreen`: centred on the main screen; such a tooltip also survives the application
  // losing the focus). A tooltip on screen is updated in place (no notification, its dismiss
  // handler dropped); a hidden one is dismissed first. `attachToParentWindow` keeps the window
  // above the anchor's window and moving with it. `onComplete` runs when the person finishes the
  // content (then the tooltip closes), `onPrevious` when they ask for the previous step, and
  // `dismissHandler` once after this tooltip has been dismissed. No pages: nothing happens. A
  // tooltip that cannot be placed yet stays created and hidden until a size report, the next show
  // or a dismissal.
  void show(const TooltipContent& content, TooltipArrowEdge arrowEdge, const TooltipAnchorTarget& anchor,
            bool attachToParentWindow, bool centerOnScreen, std::function<void()> onComplete = {},
            std::function<void()> onPrevious = {}, std::function<void()> dismissHandler = {});

  // Closes the tooltip, if any (also one hidden by someone else): posts "PracticeOverlayDidHide",
  // then runs its dismiss handler. Safe from inside the tooltip's own buttons and handlers: the
  // window is hidden at once and deleted on a later turn; a call during a dismissal does nothing.
  void dismiss();

  // The tooltip's window and card while one exists.
  TooltipWindow* tooltipWindow() const { return window_; }
  TooltipPopoverView* popoverView() const { return popover_; }
  // Whether the window exists and is on screen (what the card reads as "presented").
  bool isPresented() const;
  QSize currentContentSize() const { return currentContentSize_; }
  TooltipArrowEdge currentArrowEdge() const { return currentArrowEdge_; }

 private:
  QSize measureContentSize(TooltipPopoverView& popover) const;
  bool updateWindowFrame();
  void updateParentAttachment(QWidget* parentWindow, bool attach);
  void handleSizeChange(QSize size);
  void appDidResignActive();
  void orderFront();
  // What the card of the current show gets; each holds the manager weakly.
  TooltipPopoverView::Callbacks makeCallbacks(std::function<void()> onComplete, std::function<void()> onPrevious);

  TooltipServices services_;
  QPointer<TooltipWindow> window_;
  QPointer<TooltipPopoverView> popover_;
  bool isDismissing_ = false;
  std::function<void()> dismissHandler_;
  QSize currentContentSize_ = kInitialContentSize;
  TooltipAnchorTarget currentAnchor_;
  TooltipArrowEdge currentArrowEdge_ = TooltipArrowEdge::leading;
  bool shouldCenterOnScreen_ = false;
  bool suppressDismissOnResign_ = false;
  // Counts shows: a close asked for by an older card never closes a newer tooltip.
  quint64 generation_ = 0;
  platform::NotificationCenter::Token resignObserver_;
};

}  // namespace zq
