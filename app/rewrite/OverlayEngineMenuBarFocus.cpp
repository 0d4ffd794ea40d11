// The menu-bar focus reveal of the overlay engine.
#include "app/rewrite/MenuBarFocusOverlayView.h"
#include "app/rewrite/OverlayEngine.h"
#include "platform/desktop/Panels.h"

namespace zq {

// Defers to the next main-loop turn; if the engine is destroyed before then, nothing is shown and
// onDismiss is never called.
void OverlayEngine::showMenuBarFocus(const QRectF& focusRect, const std::optional<platform::ScreenInfo>& screen,
                                     double durationSeconds, std::function<void()> onDismiss) {
  std::weak_ptr<OverlayEngine*> weak = self_;
  services_.scheduler->async([weak, focusRect, screen, durationSeconds, onDismiss = std::move(onDismiss)]() mutable {
    if (std::shared_ptr<OverlayEngine*> self = weak.lock()) {
      (*self)->presentMenuBarFocus(focusRect, screen, durationSeconds, std::move(onDismiss));
    }
  });
}

// Any earlier reveal is closed without its dismiss handler running, and that handler is
// overwritten below.
void OverlayEngine::presentMenuBarFocus(const QRectF& focusRect, const std::optional<platform::ScreenInfo>& given,
                                        double durationSeconds, std::function<void()> onDismiss) {
  closeMenuBarFocus();
  // With neither a given nor a main screen, onDismiss runs at once so the caller still learns the
  // reveal is over.
  const std::optional<platform::ScreenInfo> screen = given ? given : services_.screens->mainScreen();
  if (!screen) {
    if (onDismiss) onDismiss();
    return;
  }
  platform::Panels& panels = *services_.panels;
  OverlayWindowPtr<OverlayPanel> window(new OverlayPanel(QStringLiteral("menuBarFocus")));
  platform::PanelStyle style;
  style.level = kRevealLevel;
  style.collectionBehavior = kCollectionBehavior;
  // It covers panels and docks, which the window manager would keep clear.
  style.bypassesWindowManager = true;
  panels.configure(*window, style);
  // The window spans the whole screen frame; the view receives both that frame and focusRect to
  // place the focus inside it.
  panels.setFrame(*window, toWindowFrame(screen->frame));
  std::weak_ptr<OverlayEngine*> weak = self_;
  // When the view finishes, it calls back through the weak handle into dismissMenuBarFocus, which
  // also runs the stored handler.
  auto* view = new MenuBarFocusOverlayView(*services_.scheduler, screen->frame, focusRect, durationSeconds,
                                           panels.hasCompositingManager(), [weak] {
                                             if (std::shared_ptr<OverlayEngine*> self = weak.lock()) {
                                               (*self)->dismissMenuBarFocus();
                                             }
                                           });
  window->setContent(view);
  view->startFade();
  panels.orderFront(*window);
  menuBarFocusWindow_ = std::move(window);
  // Stored last; dismissMenuBarFocus takes it, while closeMenuBarFocus leaves it in place.
  menuBarFocusOnDismiss_ = std::move(onDismiss);
}

// The window is held as a QWidget; presentMenuBarFocus only ever stores an OverlayPanel there, and
// qobject_cast gives null if the content is another view.
MenuBarFocusOverlayView* OverlayEngine::menuBarFocusView() const {
  auto* panel = static_cast<OverlayPanel*>(menuBarFocusWindow_.get());
  return panel ? qobject_cast<MenuBarFocusOverlayView*>(panel->content()) : nullptr;
}

void OverlayEngine::closeMenuBarFocus() {
  if (!menuBarFocusWindow_) return;
  // The window goes on a later turn; its fade must not dismiss a newer reveal meanwhile.
  if (MenuBarFocusOverlayView* view = menuBarFocusView()) view->stop();
  services_.panels->orderOut(*menuBarFocusWindow_);
  menuBarFocusWindow_.reset();
}

void OverlayEngine::dismissMenuBarFocus() {
  closeMenuBarFocus();
  std::function<void()> onDismiss = std::move(menuBarFocusOnDismiss_);
  // A moved-from std::function is left in an unspecified state, so it is cleared explicitly; the
  // handler thus runs at most once even if it re-enters the engine.
  menuBarFocusOnDismiss_ = nullptr;
  if (onDismiss) onDismiss();
}

}  // namespace zq
