/*
 * Keeps the application's overlays on screen: the review window, the annotation windows and the
 * others, with one engine reachable through shared() once it is installed. showDiffOverlay either
 * feeds an update into the open window's view model or closes it and builds model, view and panel
 * anew. A new panel gets a provisional frame, zero alpha when composited, and is placed and
 * ordered front only by applyDeferredReviewFrame on a later scheduler turn. Later size-hint
 * changes refit only the height. Queued work and handlers reach the engine through weak copies of
 * self_, so none of them acts on a destroyed engine.
 */
#include "app/rewrite/OverlayEngine.h"

#include <QLayout>
#include <cmath>

#include "app/diff/DiffEngine.h"
#include "app/rewrite/MenuBarFocusOverlayView.h"
#include "app/rewrite/OverlayDebugTrace.h"
#include "app/rewrite/OverlayGeometry.h"
#include "app/rewrite/ReviewPlaceholderView.h"
#include "app/tooltips/TooltipNotificationNames.h"
#include "platform/desktop/Panels.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/x11/Workspace.h"

namespace zq {

// Two of these names are shared with the tooltip notifications and two are defined here.
const QString& OverlayEngine::kPracticeOverlayWillShow = TooltipNotificationNames::kPracticeOverlayWillShow;
const QString OverlayEngine::kPracticeReviewDidAppear = QStringLiteral("PracticeReviewDidAppear");
const QString& OverlayEngine::kPracticeOverlayDidHide = TooltipNotificationNames::kPracticeOverlayDidHide;
const QString OverlayEngine::kPracticeReviewDidDisappear = QStringLiteral("PracticeReviewDidDisappear");

namespace {

// Set only by setShared, and cleared by the destructor of the engine it points to.
OverlayEngine* sharedEngine = nullptr;

// Absent ids and sequences are logged as -1.
QString numberOrMinusOne(const std::optional<int>& value) { return QString::number(value.value_or(-1)); }

}  // namespace

OverlayEngine::OverlayEngine(OverlayEngineServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), self_(std::make_shared<OverlayEngine*>(this)) {
  // Every service listed here is required; the workspace, makeReviewView and the callbacks may be
  // absent.
  Q_ASSERT(services_.scheduler && services_.notifications && services_.screens && services_.panels &&
           services_.inputMonitor);
}

OverlayEngine::~OverlayEngine() {
  // Reset first, so a queued lambda that runs afterwards finds its weak pointer expired.
  self_.reset();
  if (noSelectionTimer_) noSelectionTimer_->cancel();
  if (sharedEngine == this) sharedEngine = nullptr;
}

OverlayEngine& OverlayEngine::shared() {
  // Requires an engine that was installed with setShared.
  Q_ASSERT_X(sharedEngine, "OverlayEngine::shared", "no overlay engine installed");
  return *sharedEngine;
}

bool OverlayEngine::hasShared() { return sharedEngine != nullptr; }

void OverlayEngine::setShared(OverlayEngine* engine) { sharedEngine = engine; }

std::optional<platform::ScreenInfo> OverlayEngine::screenForPointer() const {
  const platform::Screens& screens = *services_.screens;
  // The screen under the pointer, or else the main screen.
  return screens.screenContainingOrMain(screens.mouseLocation());
}

// Converts from placement space to Qt's top-left coordinates and rounds each part: x 10.4 becomes
// 10, and width 300.5 becomes 301.
QRect OverlayEngine::toWindowFrame(const QRectF& frame) const {
  const QRectF qt = services_.screens->toTopLeft(frame);
  return QRect(qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height()));
}

QString OverlayEngine::frontAppText() const {
  // Gives "nil" when there is no workspace, no frontmost application or no bundle identifier, like
  // the log's other absent values.
  if (!services_.workspace) return QStringLiteral("nil");
  const std::optional<platform::RunningApplication> front = services_.workspace->frontmostApplication();
  if (!front || front->bundleIdentifier.isEmpty()) return QStringLiteral("nil");
  return front->bundleIdentifier;
}

void OverlayEngine::scheduleHoverHelpHide() {
  // The queued lambda captures a copy of the function, not the engine, so the hide still runs
  // after the engine is gone.
  std::function<void()> hide = services_.hideHoverHelp;
  if (!hide) return;
  services_.scheduler->async([hide] { hide(); });
}

void OverlayEngine::scheduleShellStep() {
  std::function<void()> step = services_.reviewWindowPresented;
  if (!step) return;
  services_.scheduler->async([step] { step(); });
}

// ---- Review window ----

void OverlayEngine::postPracticeReviewNotifications(const QString& phase, bool isContentLoading) {
  // Only a review phase whose content has loaded announces the practice review; loading updates
  // and other phases post nothing.
  if (phase != QLatin1String("review") || isContentLoading) return;
  services_.notifications->post(kPracticeOverlayWillShow);
  services_.notifications->post(kPracticeReviewDidAppear);
}

DiffOverlayViewModel::ApplyHandler OverlayEngine::wrapApply(DiffOverlayViewModel::ApplyHandler onApply) {
  std::weak_ptr<OverlayEngine*> weak = self_;
  // Apply closes the review window only on success and only while the engine lives; the caller's
  // completion runs either way, after the close.
  return [weak, onApply](const QString& text, bool liked, DiffOverlayViewModel::ApplyCompletion completion) {
    // With no caller handler, apply does nothing and the completion is never called.
    if (!onApply) return;
    onApply(text, liked, [weak, completion](bool success) {
      if (success) {
        if (std::shared_ptr<OverlayEngine*> self = weak.lock()) (*self)->closeDiff();
      }
      if (completion) completion(success);
    });
  };
}

std::function<void()> OverlayEngine::wrapClose(std::function<void()> onClose) {
  std::weak_ptr<OverlayEngine*> weak = self_;
  return [weak, onClose] {
    // The window is torn down before the caller's close handler runs.
    if (std::shared_ptr<OverlayEngine*> self = weak.lock()) (*self)->closeDiff();
    if (onClose) onClose();
  };
}

void OverlayEngine::showDiffOverlay(DiffOverlayUpdate update) {
  postPracticeReviewNotifications(update.phase, update.isContentLoading);
  // Queued on every update, whether or not a new window follows.
  scheduleShellStep();
  // The diff is computed before the stale check, so even a skipped update costs one.
  QList<DiffLine> lines = DiffEngine::diffLines(update.original, update.rewritten);

  // A model and a window together mean an update in place; a model left without a window falls
  // through to a full rebuild.
  if (diffViewModel_ && diffWindow_) {
    DiffOverlayViewModel& model = *diffViewModel_;
    // An update whose request id and sequence the model declines is logged and dropped.
    if (!model.shouldAccept(update.requestId, update.sequence)) {
      logLine(QStringLiteral("[ZQ-Mac][Overlay] diff=skip-stale request=%1 phase=%2 seq=%3 loading=%4")
                  .arg(numberOrMinusOne(update.requestId), update.phase, numberOrMinusOne(update.sequence))
                  .arg(update.isContentLoading ? 1 : 0));
      return;
    }
    DiffOverlayViewModel::Update written;
    written.title = update.title;
    written.statusMessage = update.statusMessage;
    written.isRetryableStatus = update.isRetryableStatus;
    written.statusKind = update.statusKind;
    written.requestId = update.requestId;
    written.phase = update.phase;
    written.sequence = update.sequence;
    written.lines = std::move(lines);
    written.isContentLoading = update.isContentLoading;
    written.onApply = wrapApply(std::move(update.onApply));
    written.onClose = wrapClose(std::move(update.onClose));
    written.onRefresh = std::move(update.onRefresh);
    // A loading update of the request whose retryable status is on screen is skipped there.
    model.applyUpdate(std::move(written));
    return;
  }

  // Clears any leftover model and window first; if one existed this posts the hide notifications
  // before the new window appears.
  closeDiff();
  diffViewModel_ = std::make_unique<DiffOverlayViewModel>(update.title, update.statusMessage, update.isRetryableStatus,
                                                          update.statusKind, std::move(lines), update.isContentLoading,
                                                          update.requestId, update.phase, update.sequence);
  diffViewModel_->setOnApply(wrapApply(std::move(update.onApply)));
  diffViewModel_->setOnClose(wrapClose(std::move(update.onClose)));
  diffViewModel_->setOnRefresh(std::move(update.onRefresh));

  platform::Panels& panels = *services_.panels;
  const bool compositing = panels.hasCompositingManager();
  // A supplied factory builds the view, otherwise a placeholder does; compositing is passed so the
  // view can choose its look.
  QWidget* view = services_.makeReviewView ? services_.makeReviewView(*diffViewModel_, compositing)
                                           : new ReviewPlaceholderView(*diffViewModel_, compositing);
  // Laid out now so that sizeHint reflects the content.
  if (view->layout()) view->layout()->activate();
  const std::optional<platform::ScreenInfo> screen = screenForPointer();
  const QSizeF size = OverlayGeometry::preferredReviewSize(QSizeF(view->sizeHint()), screen);

  // The panel is configured before it gets content and a frame: review level, collection
  // behaviour, and dragging by its background.
  OverlayWindowPtr<OverlayPanel> panel(new OverlayPanel(QStringLiteral("reviewWindow")));
  platform::PanelStyle style;
  style.level = kReviewLevel;
  style.collectionBehavior = kCollectionBehavior;
  style.movableByBackground = true;
  panels.configure(*panel, style);
  panel->setContent(view);
  diffHostingController_ = view;

  const QPointF origin = OverlayGeometry::initialReviewOrigin(size, screen);
  if (screen) {
    appendDebugTrace(QStringLiteral("H1"), QStringLiteral("OverlayEngine:initialFrame"),
                     QStringLiteral("Initial frame centered"),
                     {{"visibleMidX", screen->visibleFrame.center().x()},
                      {"preferredWidth", size.width()},
                      {"preferredHeight", size.height()},
                      {"fixedWidth", -1}});
  }
  // This frame is provisional; applyDeferredReviewFrame replaces it once the content has settled.
  panels.setFrame(*panel, toWindowFrame(QRectF(origin, size)));
  // The window is mapped only by the deferred step, at its final frame: a window manager sees it
  // once, where it belongs, and nothing is ever shown (or merely mapped) at a provisional place.
  if (compositing) panels.setAlpha(*panel, 0);

  logLine(QStringLiteral("[ZQ-Mac][Overlay] diff=front level=%1 behavior=%2 frontApp=%3")
              .arg(platform::Panels::styleOf(*panel).level)
              .arg(platform::Panels::styleOf(*panel).collectionBehavior)
              .arg(frontAppText()));
  diffWindow_ = std::move(panel);
  // A new id for each window, so all log lines of one window share it.
  diffWindowId_ = QUuid::createUuid();
  connect(diffWindow_.get(), &OverlayPanel::moved, this, [this, window = diffWindow_.get()] {
    // Move and size signals check that the window is still the current one, so signals from a
    // replaced window do nothing.
    if (diffWindow_.get() == window && diffWindowId_) logReviewWindowEvent(QStringLiteral("move"));
  });
  connect(diffWindow_.get(), &OverlayPanel::contentSizeHintChanged, this, [this, window = diffWindow_.get()] {
    if (diffWindow_.get() == window) fitReviewWindowToContent();
  });
  logReviewWindowEvent(QStringLiteral("open"));

  std::weak_ptr<OverlayEngine*> weak = self_;
  // The screen found at open time is captured, so moving the pointer before the deferred step does
  // not change screens.
  services_.scheduler->async([weak, screen] {
    if (std::shared_ptr<OverlayEngine*> self = weak.lock()) (*self)->applyDeferredReviewFrame(screen);
  });
}

void OverlayEngine::applyDeferredReviewFrame(const std::optional<platform::ScreenInfo>& capturedScreen) {
  // If the window was closed before this step ran, there is nothing to do.
  if (!diffWindow_) return;
  QWidget* view = diffHostingController_.data();
  if (view && view->layout()) view->layout()->activate();
  const QSizeF settled = view ? QSizeF(view->sizeHint()) : QSizeF();
  // Falls back to the main screen only when no screen was found at open time.
  const std::optional<platform::ScreenInfo> screen = capturedScreen ? capturedScreen : services_.screens->mainScreen();
  const QSizeF size = OverlayGeometry::preferredReviewSize(settled, screen);
  if (screen) {
    appendDebugTrace(QStringLiteral("H2"), QStringLiteral("OverlayEngine:deferredFrame"),
                     QStringLiteral("Deferred frame centered"),
                     {{"visibleMidX", screen->visibleFrame.center().x()},
                      {"settledWidth", size.width()},
                      {"settledHeight", size.height()},
                      {"fixedWidth", -1}});
  }
  const QRectF frame = OverlayGeometry::deferredReviewFrame(size, screen);
  appendDebugTrace(QStringLiteral("H3"), QStringLiteral("OverlayEngine:deferredFinalFrame"),
                   QStringLiteral("Deferred final frame applied"),
                   {{"frameX", frame.x()},
                    {"frameY", frame.y()},
                    {"frameWidth", frame.width()},
                    {"frameHeight", frame.height()},
                    {"screenVisibleWidth", screen ? screen->visibleFrame.width() : -1.0},
                    {"screenVisibleMidX", screen ? screen->visibleFrame.center().x() : -1.0}});
  platform::Panels& panels = *services_.panels;
  panels.setFrame(*diffWindow_, toWindowFrame(frame));
  // Laid out again at the new frame so the content fills it before it is shown.
  if (view && view->layout()) view->layout()->activate();
  // Restores the alpha set to 0 at open, which happened only under a compositing manager.
  if (panels.hasCompositingManager()) panels.setAlpha(*diffWindow_, 1);
  // Ordering the panel front is what maps it.
  panels.orderFront(*diffWindow_);
}

void OverlayEngine::fitReviewWindowToContent() {
  QWidget* view = diffHostingController_.data();
  if (!diffWindow_ || !view) return;
  // From where we placed the window (or the person dragged it), never from Qt's idea of its
  // position: while a window manager takes the window in, that can pass through the corner of
  // the screen, and a resize based on it would move the window there for real.
  QRect frame = placedFrame(*diffWindow_);
  const std::optional<platform::ScreenInfo> screen =
      services_.screens->screenContainingOrMain(services_.screens->fromTopLeft(QRectF(frame).center()));
  // Only the height is recomputed; an unchanged height returns without touching the window.
  const int height = qRound(OverlayGeometry::preferredReviewSize(QSizeF(view->sizeHint()), screen).height());
  if (frame.height() == height) return;
  // Only the height follows the content. The top edge stays where the person sees it (or moved
  // it); the window grows downwards, and upwards only as far as it must to stay on the screen.
  frame.setHeight(height);
  if (screen) {
    const QRect visible = toWindowFrame(screen->visibleFrame);
    // With the visible bottom at 1049, a frame with top 600 and height 500 has bottom 1099, so
    // moveBottom puts its top at 550.
    if (frame.bottom() > visible.bottom()) frame.moveBottom(visible.bottom());
    // The top is checked last, so a window taller than the visible area keeps its top on screen
    // and overflows at the bottom.
    if (frame.top() < visible.top()) frame.moveTop(visible.top());
  }
  services_.panels->setFrame(*diffWindow_, frame);
}

void OverlayEngine::closeDiff() {
  // Hover help is hidden even when nothing is open.
  scheduleHoverHelpHide();
  bool wasShown = false;
  if (diffWindow_) {
    if (diffWindowId_) logReviewWindowEvent(QStringLiteral("close"));
    wasShown = true;
    // The move signal is disconnected before ordering out, so the unmapping is not logged as a
    // move.
    disconnect(diffWindow_.get(), &OverlayPanel::moved, this, nullptr);
    services_.panels->orderOut(*diffWindow_);
  } else {
    // A model without a window still counts as shown.
    wasShown = diffViewModel_ != nullptr;
  }
  diffWindow_.reset();
  // The wrapped apply and close handlers can call closeDiff while the model's own handler is
  // running, so the model is deleted later by the event loop rather than under that call.
  if (diffViewModel_) diffViewModel_.release()->deleteLater();
  diffWindowId_.reset();
  diffHostingController_.clear();
  // Posted once per close; a second closeDiff finds nothing and posts nothing.
  if (wasShown) {
    services_.notifications->post(kPracticeOverlayDidHide);
    services_.notifications->post(kPracticeReviewDidDisappear);
  }
}

bool OverlayEngine::isDiffWindowVisible() const { return diffWindow_ != nullptr; }

QRect OverlayEngine::placedFrame(const QWidget& window) {
  // Where the panels placed the window, or Qt's geometry when they hold no frame for it.
  return platform::Panels::placedFrame(window).value_or(window.geometry());
}

void OverlayEngine::logReviewWindowEvent(const QString& event) const {
  if (!diffWindow_ || !diffWindowId_) return;
  // What the display server reports while the window is on screen; before and after, where we
  // placed it.
  const QRect onScreen = services_.panels->frameOnScreen(*diffWindow_).value_or(placedFrame(*diffWindow_));
  // Logged in placement space, the same space the frames given to OverlayGeometry use.
  const QRectF frame = services_.screens->fromTopLeft(QRectF(onScreen));
  logLine(QStringLiteral("[ZQ-Mac][ReviewWindow] event=%1 id=%2 x=%3 y=%4 width=%5 height=%6")
              .arg(event, diffWindowId_->toString(QUuid::WithoutBraces).toUpper())
              .arg(frame.x(), 0, 'f', 1)
              .arg(frame.y(), 0, 'f', 1)
              .arg(frame.width(), 0, 'f', 1)
              .arg(frame.height(), 0, 'f', 1));
}

void OverlayEngine::appendDebugTrace(const QString& hypothesisId, const QString& location, const QString& message,
                                     const QVariantMap& data) const {
  // Timestamped with the scheduler's wall time; an empty trace file means nothing is written.
  OverlayDebugTrace::append(services_.debugTraceFile, hypothesisId, location, message, data,
                            services_.scheduler->wallNow());
}

// ---- Every overlay ----

void OverlayEngine::clearAll() {
  scheduleHoverHelpHide();
  globalMonitor_.reset();
  localMonitor_.reset();
  // Each annotation window is ordered out before its owner is dropped by the clear.
  for (const OverlayWindowPtr<QWidget>& window : windows_) services_.panels->orderOut(*window);
  windows_.clear();
  clearLoader();
  closeDiff();
  closeNoSelection();
}

void OverlayEngine::addAnnotationWindow(OverlayWindowPtr<QWidget> window) { windows_.push_back(std::move(window)); }

void OverlayEngine::removeAnnotationWindow(const QWidget* window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    // Only the first match is removed; a pointer not in the list changes nothing.
    if (it->get() != window) continue;
    services_.panels->orderOut(**it);
    windows_.erase(it);
    // Returns straight after erase, because the iterator is no longer valid.
    return;
  }
}

}  // namespace zq
