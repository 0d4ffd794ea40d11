// The "No text selected" panel of the overlay engine.
#include <QLayout>
#include <QWindow>

#include "app/rewrite/NoSelectionView.h"
#include "app/rewrite/OverlayEngine.h"
#include "platform/desktop/Panels.h"
#include "platform/foundation/LogLine.h"

namespace zq {

// Builds the view, centres the panel on the pointer's screen, then arms the mouse monitors and the
// auto-close timer; every path out goes through closeNoSelection.
void OverlayEngine::showNoSelection(bool hasClipboardText, bool showAccessibilityButton,
                                    std::function<void()> onUseClipboard, std::function<void()> /*onTryAgain*/,
                                    std::function<void()> onOpenSettings) {
  // Drops any previous panel together with its timer and monitors, so only one set is ever live.
  closeNoSelection();
  logLine("[ZQ-Mac][Overlay] noSelection=show");
  std::weak_ptr<OverlayEngine*> weak = self_;
  NoSelectionView::Content content;
  content.hasClipboardText = hasClipboardText;
  content.showAccessibilityButton = showAccessibilityButton;
  content.onUseClipboard = std::move(onUseClipboard);
  // "Ok" only closes the panel; it starts no new request.
  content.onTryAgain = [weak] {
    if (std::shared_ptr<OverlayEngine*> self = weak.lock()) (*self)->closeNoSelection();
  };
  content.onOpenSettings = std::move(onOpenSettings);
  // Hovering pauses the auto-close timer and leaving restarts it from the full timeout.
  content.onHoverChange = [weak](bool hovering) {
    if (std::shared_ptr<OverlayEngine*> self = weak.lock()) (*self)->noSelectionHoverChanged(hovering);
  };
  platform::Panels& panels = *services_.panels;
  auto* view = new NoSelectionView(std::move(content), panels.hasCompositingManager());
  // Activating the layout first lets sizeHint reflect the content rather than an unlaid-out
  // widget.
  if (view->layout()) view->layout()->activate();
  QSizeF size(view->sizeHint());
  // An empty or negative hint falls back to 300 by 160.
  if (size.width() <= 0 || size.height() <= 0) size = kNoSelectionFallbackSize;

  OverlayWindowPtr<OverlayPanel> panel(new OverlayPanel(QStringLiteral("noSelection")));
  platform::PanelStyle style;
  style.level = kNoSelectionLevel;
  style.collectionBehavior = kCollectionBehavior;
  style.movableByBackground = true;
  style.hasShadow = true;
  panels.configure(*panel, style);
  panel->setContent(view);
  QPointF origin(0, 0);
  if (const std::optional<platform::ScreenInfo> screen = screenForPointer()) {
    // Centres on the screen frame, e.g. a 1920 by 1080 frame at 0,0 with a 300 by 160 panel gives
    // origin 810,460; with no screen the panel stays at 0,0.
    origin = QPointF(screen->frame.center().x() - size.width() / 2, screen->frame.center().y() - size.height() / 2);
  }
  panels.setFrame(*panel, toWindowFrame(QRectF(origin, size)));
  panels.applyRoundedShape(*panel, NoSelectionView::kCornerRadius);
  logLine(QStringLiteral("[ZQ-Mac][Overlay] noSelection=front level=%1 behavior=%2 frontApp=%3")
              .arg(style.level)
              .arg(style.collectionBehavior)
              .arg(frontAppText()));
  panels.orderFront(*panel);
  noSelectionWindow_ = std::move(panel);
  noSelectionHostingController_ = view;
  // The monitors read noSelectionWindow_, so they are installed only after the panel is stored.
  installNoSelectionMonitors();
  startNoSelectionTimer(kNoSelectionTimeout);
}

void OverlayEngine::installNoSelectionMonitors() {
  // Resetting the tokens first removes any monitors left from an earlier panel before new ones are
  // added.
  globalMonitor_.reset();
  localMonitor_.reset();
  std::weak_ptr<OverlayEngine*> weak = self_;
  // A press on the panel keeps it; any other press of this application closes it. The press is
  // always delivered.
  localMonitor_ = services_.inputMonitor->addLocalMouseDownMonitor([weak](const platform::MouseDown& press) {
    std::shared_ptr<OverlayEngine*> self = weak.lock();
    if (!self) return false;
    OverlayEngine& engine = **self;
    QWindow* panelWindow = engine.noSelectionWindow_ ? engine.noSelectionWindow_->windowHandle() : nullptr;
    // A press with no window, or on another window of this application, closes the panel;
    // returning false lets every press continue to its target.
    if (press.window && press.window == panelWindow) return false;
    engine.closeNoSelection();
    return false;
  });
  // Any press in another application closes the panel.
  globalMonitor_ = services_.inputMonitor->addGlobalMouseDownMonitor([weak](const platform::MouseDown&) {
    if (std::shared_ptr<OverlayEngine*> self = weak.lock()) (*self)->closeNoSelection();
  });
}

void OverlayEngine::startNoSelectionTimer(platform::Millis interval) {
  // Cancelling the pending item keeps a single timeout; a restart always counts the full interval
  // again.
  if (noSelectionTimer_) noSelectionTimer_->cancel();
  std::weak_ptr<OverlayEngine*> weak = self_;
  noSelectionTimer_ = services_.scheduler->after(interval, [weak] {
    std::shared_ptr<OverlayEngine*> self = weak.lock();
    if (!self) return;
    logLine("[ZQ-Mac][Overlay] noSelection=timeout");
    (*self)->closeNoSelection();
  });
}

void OverlayEngine::noSelectionHoverChanged(bool hovering) {
  if (hovering) {
    // While the pointer is over the panel there is no timer, so hasNoSelectionTimer reports false.
    if (noSelectionTimer_) noSelectionTimer_->cancel();
    noSelectionTimer_.reset();
    logLine("[ZQ-Mac][Overlay] noSelection=hover-start timer=cancelled");
  } else {
    startNoSelectionTimer(kNoSelectionTimeout);
    logLine("[ZQ-Mac][Overlay] noSelection=hover-end timer=restarted");
  }
}

// Can be called repeatedly: each step tolerates missing state, and the hover-help hide is
// scheduled even when no panel is open.
void OverlayEngine::closeNoSelection() {
  scheduleHoverHelpHide();
  if (noSelectionTimer_) noSelectionTimer_->cancel();
  noSelectionTimer_.reset();
  globalMonitor_.reset();
  localMonitor_.reset();
  if (noSelectionWindow_) {
    logLine("[ZQ-Mac][Overlay] noSelection=close");
    services_.panels->orderOut(*noSelectionWindow_);
  }
  noSelectionWindow_.reset();
  // The hosting view belongs to the panel just dropped, so the guarded pointer is cleared along
  // with it.
  noSelectionHostingController_.clear();
}

}  // namespace zq
