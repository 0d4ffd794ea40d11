/*
 * Places and manages one floating submenu panel beside an anchor widget. show() resolves the
 * anchor's rectangle in placement space (y up), retrying on the scheduler while it has no size. It
 * then builds or reuses the panel, reparents it under the anchor's window, positions it and
 * installs local and global mouse-down monitors. dismiss() undoes all of that and runs the
 * caller's handler. The retry, repositioning, refit and monitor callbacks hold a weak handle to
 * self_, which the destructor resets first, so those firing later do nothing. Frames cross between
 * placement space and Qt's top-left coordinates only through the Screens service, in frameOf and
 * setPanelFrame.
 */
#include "app/actionmenu/submenus/SubmenuWindowController.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMoveEvent>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "app/actionmenu/submenus/SubmenuPanel.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/desktop/Panels.h"
#include "platform/foundation/LogLine.h"
#include "platform/x11/Workspace.h"

namespace zq {

using platform::maxX;
using platform::maxY;
using platform::minX;
using platform::minY;

// self_ is a shared box around this; deferred callbacks copy weak handles to it instead of
// capturing this. The scheduler, screens, panels and input monitor must be set; workspace may stay
// null and then only changes the log line.
SubmenuWindowController::SubmenuWindowController(SubmenuServices services, QObject* parent)
    : QObject(parent), services_(services), self_(std::make_shared<SubmenuWindowController*>(this)) {
  Q_ASSERT(services_.scheduler && services_.screens && services_.panels && services_.inputMonitor);
}

// Resetting self_ first expires the weak handles, so a retry or deferred frame change already
// queued finds nothing to act on. Unlike dismiss(), this does not call the dismiss handler.
SubmenuWindowController::~SubmenuWindowController() {
  self_.reset();
  if (pendingRetry_) pendingRetry_->cancel();
  removeEventMonitors();
  if (window_) {
    window_->hide();
    window_->deleteLater();
  }
}

// Rejects NaN or infinite values and empty sizes. For example, a rect 0 wide gives false, and
// resolveAnchor treats the anchor as not placed yet.
bool SubmenuWindowController::isUsableScreenRect(const QRectF& rect) {
  const bool finite =
      std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) && std::isfinite(rect.height());
  return finite && rect.width() > 0 && rect.height() > 0;
}

// Example with anchor (100, 500, 200×30), size 220×300 and visible frame (0, 0, 1000×800). Below
// gives x 100 and y 500 − 300 = 200, so the panel's top meets the anchor's bottom. Beside gives x
// 300 − 10 = 290 and y 530 − 300 + 10 = 240, so the panel's top sits 10 above the anchor's top.
QPointF SubmenuWindowController::panelOrigin(int placement, const QRectF& anchor, QSizeF size, const QRectF& visible) {
  const double w = size.width();
  const double h = size.height();
  // Any placement value other than kPlacementBelow is treated as beside.
  double x = placement == kPlacementBelow ? minX(anchor) : maxX(anchor) - kBesideOverlap;
  double y = placement == kPlacementBelow ? minY(anchor) - h : maxY(anchor) - h + kBesideOverlap;
  // With a visible frame only 400 wide, 290 + 220 = 510 passes the edge, so x becomes 100 − 220 +
  // 10 = −110, overlapping the anchor's left edge by 10.
  if (x + w > maxX(visible)) x = minX(anchor) - w + kBesideOverlap;
  // The bottom clamp runs last. On a visible frame shorter than the panel, the bottom edge wins
  // and the top runs past the visible top.
  if (y > maxY(visible) - h) y = maxY(visible) - h;
  if (y < minY(visible)) y = minY(visible);
  return QPointF(x, y);
}

QRectF SubmenuWindowController::frameOf(const QWidget& window) const {
  // Where we placed the window, not Qt's idea of it, which can lag behind a window manager.
  return services_.screens->fromTopLeft(QRectF(platform::Panels::placedFrame(window).value_or(window.geometry())));
}

// Feeds only the show log line. It gives "nil" for no workspace, no frontmost application or an
// empty bundle identifier.
QString SubmenuWindowController::frontAppText() const {
  if (!services_.workspace) return QStringLiteral("nil");
  const std::optional<platform::RunningApplication> front = services_.workspace->frontmostApplication();
  return front && !front->bundleIdentifier.isEmpty() ? front->bundleIdentifier : QStringLiteral("nil");
}

// A nullopt result makes show() retry; an AnchorInfo carries the window, the anchor's rect in
// placement space and the chosen screen.
std::optional<SubmenuWindowController::AnchorInfo> SubmenuWindowController::resolveAnchor(QWidget* anchor) const {
  if (!anchor) return std::nullopt;
  QWidget* window = anchor->window();
  // A widget not in a shown window has no place on screen yet.
  if (!window || !window->windowHandle()) return std::nullopt;
  const int level = platform::Panels::styleOf(*window).level;
  // An anchor window that is hidden or minimised is only logged; it is still resolved.
  if (!window->isVisible()) {
    logLine(QStringLiteral("[ZQ-Mac][Submenu] resolveAnchor notVisible windowTitle=%1 level=%2")
                .arg(window->windowTitle())
                .arg(level));
  }
  // X11 knows no other occlusion than a minimised window.
  if (window->isMinimized()) {
    logLine(QStringLiteral("[ZQ-Mac][Submenu] resolveAnchor occluded windowTitle=%1 level=%2")
                .arg(window->windowTitle())
                .arg(level));
  }
  // Matches the window's screen by name, with the last match winning, and falls back to the main
  // screen. With neither, there is nowhere to place the panel.
  std::optional<platform::ScreenInfo> screen;
  const QString screenName = window->screen() ? window->screen()->name() : QString();
  for (const platform::ScreenInfo& candidate : services_.screens->screens()) {
    if (candidate.name == screenName) screen = candidate;
  }
  if (!screen) screen = services_.screens->mainScreen();
  if (!screen) return std::nullopt;
  // Activating the top-level layout can give a freshly built anchor its size now. If it is still
  // empty, the nullopt below makes show() try again later.
  if (anchor->width() <= 0 || anchor->height() <= 0) {
    if (window->layout()) window->layout()->activate();
  }
  if (anchor->width() <= 0 || anchor->height() <= 0) {
    logLine(QStringLiteral("[ZQ-Mac][Submenu] resolveAnchor emptyBounds width=%1 height=%2")
                .arg(double(anchor->width()), 0, 'f', 1)
                .arg(double(anchor->height()), 0, 'f', 1));
    return std::nullopt;
  }
  // The anchor in global Qt coordinates, converted to placement space like every frame this class
  // stores.
  const QRectF global(QPointF(anchor->mapToGlobal(QPoint(0, 0))), QSizeF(anchor->size()));
  const QRectF rect = services_.screens->fromTopLeft(global);
  if (!isUsableScreenRect(rect)) return std::nullopt;
  // An empty screen name is kept as nullopt; show() compares it with the last presentation to
  // detect a screen change.
  return AnchorInfo{window, rect, screenName.isEmpty() ? std::nullopt : std::optional<QString>(screenName), *screen};
}

void SubmenuWindowController::show(QWidget* anchor, int placement, int attempt, ContentFactory content,
                                   std::function<void()> onDismiss) {
  // Only one retry chain is live, since any pending retry is cancelled on entry.
  if (pendingRetry_) pendingRetry_->cancel();
  const std::optional<AnchorInfo> info = resolveAnchor(anchor);
  if (!info) {
    // Attempts 0 through 6 are seven tries 30 ms apart. After the last, the call gives up without
    // showing anything or calling onDismiss.
    if (attempt >= kLastAttempt) return;
    std::weak_ptr<SubmenuWindowController*> weak = self_;
    // If the anchor is destroyed meanwhile, the retry passes null, resolveAnchor fails and the
    // chain runs out.
    QPointer<QWidget> heldAnchor(anchor);
    pendingRetry_ = services_.scheduler->after(kRetryDelay, [weak, heldAnchor, placement, attempt, content, onDismiss] {
      if (std::shared_ptr<SubmenuWindowController*> self = weak.lock()) {
        (*self)->show(heldAnchor.data(), placement, attempt + 1, content, onDismiss);
      }
    });
    return;
  }
  anchorView_ = anchor;
  platform::Panels& panels = *services_.panels;
  // Recorded before creation, to tell a first show from a content swap on a panel already up.
  const bool existed = window_ != nullptr;
  // The factory runs on every show, even when only the anchor changes; a null factory gives an
  // empty widget.
  QWidget* root = content ? content() : new QWidget;
  // The panel is created once and kept until dismiss(). Its level is fixed, and its collection
  // behaviour is copied from the anchor's window.
  if (!window_) {
    window_ = new SubmenuPanel;
    platform::PanelStyle style;
    style.level = kLevel;
    style.collectionBehavior = platform::Panels::styleOf(*info->window).collectionBehavior;
    style.hasShadow = true;
    style.transientForParent = true;
    panels.configure(*window_, style);
  }
  window_->setContent(root);
  // Kept so resizeToFitContent can tell whether the content still exists.
  hostingController_ = root;
  const QSize fitting = window_->fittingSize();
  const QSizeF size(fitting);
  if (existed && window_->size() != fitting) {
    // Same origin (bottom-left in the placement space), new size.
    const QRectF frame = frameOf(*window_);
    setPanelFrame(QRectF(frame.topLeft(), size));
  }

  // Reparenting happens only when the anchor's window differs from the panel's parent, so repeated
  // shows on one window keep the filter and the recorded parent position.
  const bool wasAttached = window_->parentWidget() == info->window;
  if (!wasAttached) attach(info->window);
  const unsigned behavior = platform::Panels::styleOf(*info->window).collectionBehavior;
  platform::PanelStyle style = platform::Panels::styleOf(*window_);
  // The anchor window's behaviour may differ from the last show; the panel is reconfigured to
  // match.
  const bool behaviorChanged = style.collectionBehavior != behavior;
  if (behaviorChanged) {
    style.collectionBehavior = behavior;
    panels.configure(*window_, style);
  }
  // With no previous presentation the stored name counts as nullopt, so a first show on a named
  // screen counts as a screen change.
  const bool sameScreen =
      (lastPresentationSignature_ ? lastPresentationSignature_->screenName : std::nullopt) == info->screenName;
  // A re-show in the same window, screen and behaviour keeps the panel where it is, including any
  // offset gained from following its parent.
  if (!(existed && wasAttached && sameScreen && !behaviorChanged)) {
    const QRectF frame(panelOrigin(placement, info->screenRect, size, info->screen.visibleFrame), size);
    // A new panel, or one that was only reattached, is placed at once. An existing panel whose
    // screen or behaviour changed is placed on the next scheduler turn, through a weak handle.
    if (!existed || (sameScreen && !behaviorChanged)) {
      setPanelFrame(frame);
    } else {
      std::weak_ptr<SubmenuWindowController*> weak = self_;
      services_.scheduler->async([weak, frame] {
        if (std::shared_ptr<SubmenuWindowController*> self = weak.lock()) (*self)->setPanelFrame(frame);
      });
    }
  }
  // Remembered so the next show can compare screen and behaviour.
  lastPresentationSignature_ = AnchorPresentationSignature{info->screenName, behavior};
  parentWindow_ = info->window;
  // Replaces any earlier handler without calling it.
  dismissHandler_ = std::move(onDismiss);
  window_->setMouseTracking(true);
  logLine(QStringLiteral("[ZQ-Mac][Submenu] show level=%1 behavior=%2 frontApp=%3")
              .arg(platform::Panels::styleOf(*window_).level)
              .arg(platform::Panels::styleOf(*window_).collectionBehavior)
              .arg(frontAppText()));
  panels.orderFront(*window_);
  // Both monitors are installed once per presentation and are cleared only by dismiss() or the
  // destructor.
  if (!localMonitor_ && !globalMonitor_) {
    std::weak_ptr<SubmenuWindowController*> weak = self_;
    // The return value is true only for a press on the anchor; once the controller is gone it is
    // false.
    localMonitor_ = services_.inputMonitor->addLocalMouseDownMonitor([weak](const platform::MouseDown& press) {
      std::shared_ptr<SubmenuWindowController*> self = weak.lock();
      return self ? (*self)->handleLocalMouseDown(press) : false;
    });
    globalMonitor_ = services_.inputMonitor->addGlobalMouseDownMonitor([weak](const platform::MouseDown&) {
      if (std::shared_ptr<SubmenuWindowController*> self = weak.lock()) (*self)->handleGlobalMouseDown();
    });
  }
}

// Makes the panel a transient of the anchor's window and moves the move-watching filter from the
// previous parent to the new one.
void SubmenuWindowController::attach(QWidget* anchorWindow) {
  if (parentWindow_) parentWindow_->removeEventFilter(this);
  const QRect geometry = window_->geometry();
  // A transient of the anchor's window: kept above it by the window manager, gone with it.
  window_->setParent(anchorWindow, window_->windowFlags());
  // Reapplies the geometry saved before reparenting.
  window_->setGeometry(geometry);
  anchorWindow->installEventFilter(this);
  // Baseline for the move deltas in eventFilter.
  parentLastPosition_ = frameOf(*anchorWindow).topLeft();
}

bool SubmenuWindowController::eventFilter(QObject* watched, QEvent* event) {
  // The panel follows its parent window's moves: the ones we or the person made, by the same
  // distance.
  if (event->type() == QEvent::Move && watched == parentWindow_.data() && window_) {
    const QPointF now = frameOf(*parentWindow_).topLeft();
    // For example, a parent moving from (100, 200) to (130, 180) shifts the panel by (30, −20).
    // The filter returns false, so the parent still receives its move.
    if (now != parentLastPosition_) setPanelFrame(frameOf(*window_).translated(now - parentLastPosition_));
    parentLastPosition_ = now;
  }
  return false;
}

// Converts placement space (y up) to Qt's top-left space and rounds each value, so 10.5 becomes 11
// and 10.4 becomes 10. The window mask is reapplied on each call because the size may have
// changed.
void SubmenuWindowController::setPanelFrame(const QRectF& frame) {
  if (!window_) return;
  const QRectF qt = services_.screens->toTopLeft(frame);
  services_.panels->setFrame(*window_, QRect(qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height())));
  // Without a compositing manager the rounded chrome needs a window mask.
  services_.panels->applyRoundedShape(*window_, kCornerRadius);
}

// Clears both tokens, so the next show() installs a fresh pair.
void SubmenuWindowController::removeEventMonitors() {
  localMonitor_.reset();
  globalMonitor_.reset();
}

// Tears down the retry, the monitors, the parent filter and the panel, then all remembered state,
// leaving the controller ready for a fresh show().
void SubmenuWindowController::dismiss() {
  if (pendingRetry_) pendingRetry_->cancel();
  pendingRetry_.reset();
  removeEventMonitors();
  if (window_) {
    if (parentWindow_) parentWindow_->removeEventFilter(this);
    services_.panels->orderOut(*window_);
    window_->setParent(nullptr);
    window_->deleteLater();
    window_.clear();
  }
  hostingController_.clear();
  // With the signature and window cleared, the next show() counts as a first show and places the
  // panel anew.
  lastPresentationSignature_.reset();
  parentWindow_.clear();
  anchorView_.clear();
  // The handler is moved out and cleared before it runs. It is therefore called at most once per
  // show, even if it calls dismiss() again, and a show() inside it can set a new one.
  if (dismissHandler_) {
    std::function<void()> handler = std::move(dismissHandler_);
    dismissHandler_ = nullptr;
    handler();
  }
}

// Requires a parent, because dismiss() unparents the panel before deleting it.
bool SubmenuWindowController::isPresented() const {
  return window_ && window_->isVisible() && window_->parentWidget() != nullptr;
}

// Uses the same screen lookup as resolveAnchor, but neither retries nor rejects an anchor that is
// still empty after layout.
std::optional<double> SubmenuWindowController::availableSubmenuHeight(QWidget* anchor, int placement) const {
  if (!anchor || !anchor->window() || !anchor->window()->windowHandle()) return std::nullopt;
  QWidget* window = anchor->window();
  std::optional<platform::ScreenInfo> screen;
  const QString screenName = window->screen() ? window->screen()->name() : QString();
  for (const platform::ScreenInfo& candidate : services_.screens->screens()) {
    if (candidate.name == screenName) screen = candidate;
  }
  if (!screen) screen = services_.screens->mainScreen();
  if (!screen) return std::nullopt;
  if ((anchor->width() <= 0 || anchor->height() <= 0) && window->layout()) window->layout()->activate();
  const QRectF rect =
      services_.screens->fromTopLeft(QRectF(QPointF(anchor->mapToGlobal(QPoint(0, 0))), QSizeF(anchor->size())));
  // Below measures from the anchor's bottom; beside measures from the panel's top, 10 above the
  // anchor's top. For example, an anchor bottom at y 500 over a visible bottom of 40 leaves 460.
  const double edge = placement == kPlacementBelow ? minY(rect) : maxY(rect) + kBesideOverlap;
  const double room = edge - minY(screen->visibleFrame);
  if (!std::isfinite(room) || room <= 0) return std::nullopt;
  return room;
}

// Acts only on a presented panel; the refit runs on the next scheduler turn through a weak handle.
void SubmenuWindowController::scheduleFitToContent() {
  if (!window_ || !window_->isVisible() || !window_->parentWidget()) return;
  std::weak_ptr<SubmenuWindowController*> weak = self_;
  services_.scheduler->async([weak] {
    if (std::shared_ptr<SubmenuWindowController*> self = weak.lock()) (*self)->resizeToFitContent();
  });
}

void SubmenuWindowController::resizeToFitContent() {
  // Checked again because the panel may have been dismissed between scheduling and running.
  if (!window_ || !hostingController_ || !window_->isVisible() || !window_->parentWidget()) return;
  const QSizeF size(window_->fittingSize());
  const QRectF frame = frameOf(*window_);
  // Keeps the top edge, which is maxY in placement space. For example, frame y 200 and height 300
  // (top 500) refit to height 360 gives y 140, with the top still at 500.
  setPanelFrame(QRectF(frame.x(), maxY(frame) - size.height(), size.width(), size.height()));
}

// A press counts only if it is in the anchor's own native window and inside the anchor's global
// rect.
bool SubmenuWindowController::isEventOnAnchor(const platform::MouseDown& press) const {
  if (!anchorView_ || !anchorView_->window() || !press.window) return false;
  if (press.window != anchorView_->window()->windowHandle()) return false;
  const QRect global(anchorView_->mapToGlobal(QPoint(0, 0)), anchorView_->size());
  // press.position is compared as global coordinates, rounded to whole pixels by toPoint().
  return global.contains(press.position.toPoint());
}

bool SubmenuWindowController::handleLocalMouseDown(const platform::MouseDown& press) {
  if (!window_) return false;
  QWindow* panel = window_->windowHandle();
  // Presses inside the panel pass through untouched.
  if (press.window && press.window == panel) return false;
  std::weak_ptr<SubmenuWindowController*> weak = self_;
  auto scheduleDismiss = [this] {
    // Keeps the controller until the dismissal has run.
    std::shared_ptr<SubmenuWindowController*> held = self_;
    services_.scheduler->async([held] {
      if (*held) (*held)->dismiss();
    });
  };
  if (isEventOnAnchor(press)) {
    // The click that closes a menu never reaches its button, so a toggle does not reopen it.
    scheduleDismiss();
    return true;
  }
  // A press in a tooltip window neither dismisses nor is consumed.
  if (TooltipWindow::isTooltipWindow(press.window)) return false;
  // Walks the transient-parent chain, so a window opened from the panel counts as part of it.
  for (QWindow* up = press.window; up; up = up->transientParent()) {
    if (up == panel) return false;
  }
  // Any other press dismisses on the next turn but returns false, so the click still reaches its
  // target.
  scheduleDismiss();
  return false;
}

// Handles a press in another application. The pointer is checked on the next turn at its position
// then, not at the press position.
void SubmenuWindowController::handleGlobalMouseDown() {
  std::weak_ptr<SubmenuWindowController*> weak = self_;
  services_.scheduler->async([weak] {
    if (std::shared_ptr<SubmenuWindowController*> self = weak.lock()) (*self)->dismissIfMouseOutside();
  });
}

// Recurses only through children that are themselves windows, so a transient parented to the panel
// counts as inside.
bool SubmenuWindowController::isPointInWindowTree(const QWidget* window, QPointF point) const {
  if (platform::frameContains(frameOf(*window), point)) return true;
  for (const QObject* child : window->children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (widget && widget->isWindow() && isPointInWindowTree(widget, point)) return true;
  }
  return false;
}

void SubmenuWindowController::dismissIfMouseOutside() {
  if (!window_ || !window_->isVisible()) return;
  // A hidden panel is skipped above; the check here uses the current pointer location in placement
  // space.
  const QPointF pointer = services_.screens->mouseLocation();
  if (isPointInWindowTree(window_, pointer)) return;
  // A guided tooltip on screen under the pointer keeps the menu; a hidden one does not.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && TooltipWindow::isTooltipWindow(top->windowHandle()) &&
        platform::frameContains(frameOf(*top), pointer)) {
      return;
    }
  }
  dismiss();
}

}  // namespace zq
