#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/review/DiffOverlayViewModel.h"
#include "app/rewrite/OverlayEngineServices.h"
#include "app/rewrite/OverlayPanel.h"
#include "platform/ax/Value.h"
#include "platform/desktop/InputMonitor.h"
#include "platform/desktop/Screens.h"
#include "platform/foundation/Scheduler.h"

class QWidget;

namespace zq {

class NoSelectionView;
class MenuBarFocusOverlayView;

// Owns every floating window the rewrite pipeline shows over other applications: the loader, the
// review window, the "No text selected" panel, the menu-bar focus reveal and the annotator's
// highlight windows. None of them takes the keyboard focus or activates this application.
// Main thread only.
class OverlayEngine : public QObject {
  Q_OBJECT

 public:
  static constexpr int kReviewLevel = 24;
  static constexpr int kLoaderLevel = 24;
  static constexpr int kNoSelectionLevel = 3;
  static constexpr int kRevealLevel = 24;
  static constexpr int kHighlightLevel = 3;
  static constexpr unsigned kCollectionBehavior = 258;
  static constexpr platform::Millis kNoSelectionTimeout{2500};
  static constexpr QSizeF kNoSelectionFallbackSize{300, 160};

  static const QString& kPracticeOverlayWillShow;    // "PracticeOverlayWillShow"
  static const QString kPracticeReviewDidAppear;     // "PracticeReviewDidAppear"
  static const QString& kPracticeOverlayDidHide;     // "PracticeOverlayDidHide"
  static const QString kPracticeReviewDidDisappear;  // "PracticeReviewDidDisappear"

  // One phase of a request shown in the review window.
  struct DiffOverlayUpdate {
    QString original;
    QString rewritten;
    QString title;
    std::optional<QString> statusMessage;
    bool isRetryableStatus = false;
    std::optional<RewriteFailureKind> statusKind;
    std::optional<int> requestId;
    QString phase;
    std::optional<int> sequence;
    bool isContentLoading = false;
    DiffOverlayViewModel::ApplyHandler onApply;
    std::function<void()> onClose;
    std::function<void()> onRefresh;
  };

  explicit OverlayEngine(OverlayEngineServices services, QObject* parent = nullptr);
  ~OverlayEngine() override;

  // The one engine of the application, installed by the composition root (or a test).
  static OverlayEngine& shared();
  static bool hasShared();
  static void setShared(OverlayEngine* engine);

  // Review window: opens it centred on the pointer's screen, or updates the open one in place;
  // out-of-order updates of one request are dropped.
  void showDiffOverlay(DiffOverlayUpdate update);
  void closeDiff();
  // Closes every overlay of the engine.
  void clearAll();

  // Loader at a selection given in accessibility coordinates (top-left), or by the pointer.
  void showLoader(const std::optional<ax::Rect>& selection);
  void clearLoader();

  // "No text selected" panel. showAccessibilityButton, onTryAgain and onOpenSettings are taken and
  // not used: "Ok" only closes the panel.
  void showNoSelection(bool hasClipboardText, bool showAccessibilityButton, std::function<void()> onUseClipboard,
                       std::function<void()> onTryAgain, std::function<void()> onOpenSettings);
  void closeNoSelection();

  // The reveal around the status item: focusRect in the placement space, on the given screen or
  // the main one. Runs on the next turn of the main loop.
  void showMenuBarFocus(const QRectF& focusRect, const std::optional<platform::ScreenInfo>& screen,
                        double durationSeconds, std::function<void()> onDismiss);
  void closeMenuBarFocus();
  void dismissMenuBarFocus();

  // Annotation windows (the visual annotator's highlights): ordered out by clearAll.
  void addAnnotationWindow(OverlayWindowPtr<QWidget> window);
  // Orders out and drops one annotation window; nothing when it is gone already.
  void removeAnnotationWindow(const QWidget* window);

  // State, for the shell, the polish popover and tests.
  bool isDiffWindowVisible() const;
  OverlayPanel* diffWindow() const { return diffWindow_.get(); }
  DiffOverlayViewModel* diffViewModel() const { return diffViewModel_.get(); }
  std::optional<QUuid> diffWindowId() const { return diffWindowId_; }
  OverlayPanel* loaderWindow() const { return loaderWindow_.get(); }
  OverlayPanel* noSelectionWindow() const { return noSelectionWindow_.get(); }
  bool hasNoSelectionTimer() const { return noSelectionTimer_ != nullptr; }
  bool hasNoSelectionMonitors() const { return globalMonitor_ || localMonitor_; }
  QWidget* menuBarFocusWindow() const { return menuBarFocusWindow_.get(); }
  MenuBarFocusOverlayView* menuBarFocusView() const;
  const std::vector<OverlayWindowPtr<QWidget>>& windows() const { return windows_; }

  const OverlayEngineServices& services() const { return services_; }
  void setReviewWindowPresentedHook(std::function<void()> hook) { services_.reviewWindowPresented = std::move(hook); }
  void setHideHoverHelpHook(std::function<void()> hook) { services_.hideHoverHelp = std::move(hook); }

  // The pointer's (or else the main) screen; the conversion to Qt's space for windows.
  std::optional<platform::ScreenInfo> screenForPointer() const;
  QRect toWindowFrame(const QRectF& frame) const;

 private:
  void postPracticeReviewNotifications(const QString& phase, bool isContentLoading);
  void scheduleShellStep();
  void scheduleHoverHelpHide();
  DiffOverlayViewModel::ApplyHandler wrapApply(DiffOverlayViewModel::ApplyHandler onApply);
  std::function<void()> wrapClose(std::function<void()> onClose);
  void applyDeferredReviewFrame(const std::optional<platform::ScreenInfo>& screen);
  // Resizes the review window to what its content now asks for, keeping its top edge.
  void fitReviewWindowToContent();
  void logReviewWindowEvent(const QString& event) const;
  // Where we last put a window of ours (Qt's geometry for one never placed through the panels).
  static QRect placedFrame(const QWidget& window);
  void appendDebugTrace(const QString& hypothesisId, const QString& location, const QString& message,
                        const QVariantMap& data) const;
  QString frontAppText() const;

  void installNoSelectionMonitors();
  void startNoSelectionTimer(platform::Millis interval);
  void noSelectionHoverChanged(bool hovering);
  void presentMenuBarFocus(const QRectF& focusRect, const std::optional<platform::ScreenInfo>& screen,
                           double durationSeconds, std::function<void()> onDismiss);

  OverlayEngineServices services_;
  // Weak handle for delayed steps and callbacks that must do nothing once the engine is gone.
  std::shared_ptr<OverlayEngine*> self_;

  std::vector<OverlayWindowPtr<QWidget>> windows_;
  OverlayWindowPtr<OverlayPanel> loaderWindow_;
  OverlayWindowPtr<OverlayPanel> diffWindow_;
  std::unique_ptr<DiffOverlayViewModel> diffViewModel_;
  std::optional<QUuid> diffWindowId_;
  QPointer<QWidget> diffHostingController_;
  OverlayWindowPtr<OverlayPanel> noSelectionWindow_;
  QPointer<NoSelectionView> noSelectionHostingController_;
  platform::WorkItemRef noSelectionTimer_;
  OverlayWindowPtr<QWidget> menuBarFocusWindow_;
  std::function<void()> menuBarFocusOnDismiss_;
  platform::InputMonitor::Token globalMonitor_;
  platform::InputMonitor::Token localMonitor_;
};

}  // namespace zq
