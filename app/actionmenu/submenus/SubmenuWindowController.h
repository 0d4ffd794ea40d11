#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/actionmenu/submenus/SubmenuPanel.h"
#include "app/actionmenu/submenus/SubmenuServices.h"
#include "platform/desktop/InputMonitor.h"
#include "platform/desktop/Screens.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// One submenu panel next to a control (its anchor): found on screen with a few quick retries
// while the anchor is not laid out yet, shown below or beside it as a floating panel that is a
// transient of the anchor's window and follows its moves, and closed by any click elsewhere, in
// this application or another. It never takes the keyboard focus. Main thread only.
class SubmenuWindowController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPlacementBelow = 1;
  static constexpr int kPlacementBeside = 2;
  static constexpr int kLastAttempt = 6;  // seven tries in all
  static constexpr platform::Millis kRetryDelay{30};
  static constexpr int kLevel = 101;
  static constexpr double kBesideOverlap = 10;
  static constexpr double kCornerRadius = 10;  // of the submenu chrome

  struct AnchorInfo {
    QWidget* window = nullptr;
    QRectF screenRect;  // placement space
    std::optional<QString> screenName;
    platform::ScreenInfo screen;
  };
  struct AnchorPresentationSignature {
    std::optional<QString> screenName;
    unsigned collectionBehavior = 0;
  };
  using ContentFactory = std::function<QWidget*()>;

  explicit SubmenuWindowController(SubmenuServices services, QObject* parent = nullptr);
  ~SubmenuWindowController() override;

  // Shows content next to the anchor, replacing what was shown. placement 1 opens below the
  // anchor, any other value beside its right edge; callers pass attempt 0.
  void show(QWidget* anchor, int placement, int attempt, ContentFactory content, std::function<void()> onDismiss = {});
  // Closes the panel and calls the dismiss handler once; safe at any time.
  void dismiss();
  // A panel exists, is visible and is attached to the anchor's window.
  bool isPresented() const;
  // The room between the anchor and the bottom of its screen's visible frame.
  std::optional<double> availableSubmenuHeight(QWidget* anchor, int placement) const;
  // Refits the panel to its content on the next turn, keeping its top edge.
  void scheduleFitToContent();
  std::optional<AnchorInfo> resolveAnchor(QWidget* anchor) const;

  // Where the panel goes (placement space, y up): below or beside the anchor, then moved left of
  // it past the visible right edge, then kept below the visible top and (last) above its bottom.
  static QPointF panelOrigin(int placement, const QRectF& anchor, QSizeF size, const QRectF& visibleFrame);
  static bool isUsableScreenRect(const QRectF& rect);

  SubmenuPanel* window() const { return window_.data(); }
  bool hasPendingRetry() const { return pendingRetry_ && !pendingRetry_->isCancelled(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void removeEventMonitors();
  void resizeToFitContent();
  void setPanelFrame(const QRectF& frame);
  bool handleLocalMouseDown(const platform::MouseDown& press);
  void handleGlobalMouseDown();
  void dismissIfMouseOutside();
  bool isPointInWindowTree(const QWidget* window, QPointF point) const;
  bool isEventOnAnchor(const platform::MouseDown& press) const;
  QRectF frameOf(const QWidget& window) const;
  void attach(QWidget* anchorWindow);
  QString frontAppText() const;

  SubmenuServices services_;
  std::shared_ptr<SubmenuWindowController*> self_;
  QPointer<QWidget> anchorView_;
  QPointer<SubmenuPanel> window_;
  QPointer<QWidget> parentWindow_;
  QPointer<QWidget> hostingController_;
  std::function<void()> dismissHandler_;
  std::optional<AnchorPresentationSignature> lastPresentationSignature_;
  platform::WorkItemRef pendingRetry_;
  platform::InputMonitor::Token localMonitor_;
  platform::InputMonitor::Token globalMonitor_;
  QPointF parentLastPosition_;  // placement space
};

}  // namespace zq
