/*
 * Draws a timed highlight panel over text another application reports, and shows or hides the
 * overlay engine's loader. highlight makes one attempt at once. An attempt that finds no element,
 * no non-empty range or no bounds answers retry, and highlightRetry repeats it with growing
 * delays. A failing guard or a missing engine stops the chain. Loader calls go through the
 * scheduler's async queue, so they run in the order they were requested. All state lives in the
 * shared OverlayEngine, which each step, delayed ones included, checks for again before use.
 */
#include "app/rewrite/VisualAnnotator.h"

#include <QPointer>

#include "app/accessibility/AXManager.h"
#include "app/rewrite/HighlightView.h"
#include "app/rewrite/OverlayEngine.h"
#include "app/rewrite/OverlayGeometry.h"
#include "app/rewrite/OverlayPalette.h"
#include "platform/desktop/Panels.h"
#include "platform/foundation/LogLine.h"

namespace zq {

namespace {

// Null when the engine has no accessibility system; callers treat that as no element.
ax::ElementRef focusedElement(OverlayEngine& engine) {
  ax::System* system = engine.services().accessibility;
  return system ? AXManager::focusedElement(*system) : nullptr;
}

// highlight passes the first delay itself; this covers the rest. Next attempt 1 waits 40 ms,
// attempt 2 and later wait 80 ms.
platform::Millis retryDelay(int nextAttempt) {
  return nextAttempt == 1 ? VisualAnnotator::kSecondRetryDelay : VisualAnnotator::kLaterRetryDelay;
}

}  // namespace

VisualAnnotator::Attempt VisualAnnotator::attempt(const ax::ElementRef& givenElement,
                                                  const std::optional<ax::Range>& givenRange, double durationSeconds,
                                                  const Guard& guard) {
  // The guard is asked before any work and again after the lookups, just before drawing. A write
  // that stopped being current during the lookups then draws nothing.
  if (guard && !guard()) return Attempt::stopped;
  if (!OverlayEngine::hasShared()) return Attempt::stopped;
  OverlayEngine& engine = OverlayEngine::shared();
  // A given element and range take precedence. Otherwise the focus and its selection are read anew
  // on each attempt, so a retry can pick up geometry reported late.
  const ax::ElementRef element = givenElement ? givenElement : focusedElement(engine);
  if (!element) return Attempt::retry;
  const std::optional<ax::Range> range = givenRange ? givenRange : AXManager::selectedRange(element);
  // An empty selection has nothing to mark, so it counts as not ready rather than as a stop.
  if (!range || range->length < 1) return Attempt::retry;
  const std::optional<ax::Rect> bounds = AXManager::boundsForRange(*range, element);
  if (!bounds) return Attempt::retry;
  if (guard && !guard()) return Attempt::stopped;

  platform::Panels& panels = *engine.services().panels;
  QColor fill = OverlayPalette::accent(QPalette());
  fill.setAlphaF(HighlightView::kFillAlpha);
  engine.clearAll();
  const QRectF frame = OverlayGeometry::convertAccessibilityRectToScreen(*engine.services().screens, *bounds);
  // The panel ignores the mouse and bypasses the window manager, so it sits over the host's text
  // without taking clicks.
  OverlayWindowPtr<OverlayPanel> window(new OverlayPanel(QStringLiteral("highlight")));
  platform::PanelStyle style;
  style.level = OverlayEngine::kHighlightLevel;
  style.collectionBehavior = OverlayEngine::kCollectionBehavior;
  style.ignoresMouseEvents = true;
  style.bypassesWindowManager = true;
  panels.configure(*window, style);
  panels.setFrame(*window, engine.toWindowFrame(frame));
  window->setContent(new HighlightView(fill, panels.hasCompositingManager()));
  panels.orderFront(*window);
  // The guarded pointer is taken before ownership moves to the engine, so the timer can tell
  // whether the panel still exists.
  QPointer<QWidget> shown = window.get();
  engine.addAnnotationWindow(std::move(window));
  // Only this highlight goes when its time is up: a clear-all here would also close a review
  // window or panel that a newer request opened meanwhile.
  if (durationSeconds > 0) {
    // Seconds become milliseconds with any fraction of a millisecond dropped; 1.2 gives about
    // 1200.
    const auto delay = std::chrono::duration_cast<platform::Millis>(std::chrono::duration<double>(durationSeconds));
    engine.services().scheduler->after(delay, [shown] {
      if (shown && OverlayEngine::hasShared()) OverlayEngine::shared().removeAnnotationWindow(shown.data());
    });
  }
  return Attempt::shown;
}

void VisualAnnotator::highlight(ax::ElementRef element, std::optional<ax::Range> range, double durationSeconds,
                                Guard guard) {
  // Shown or stopped ends here; only a retry starts the chain.
  if (attempt(element, range, durationSeconds, guard) != Attempt::retry) return;
  if (!OverlayEngine::hasShared()) return;
  // The chain starts at attempt 0 with a limit of 3. If every try needs a retry, attempts run at
  // 0, 20, 60 and 140 ms, four in all.
  OverlayEngine::shared().services().scheduler->after(kFirstRetryDelay, [element, range, durationSeconds, guard] {
    highlightRetry(0, kAttemptLimit, element, range, durationSeconds, guard);
  });
}

void VisualAnnotator::highlightRetry(int attemptNumber, int attemptLimit, ax::ElementRef element,
                                     std::optional<ax::Range> range, double durationSeconds, Guard guard) {
  const int next = attemptNumber + 1;
  if (attempt(element, range, durationSeconds, guard) != Attempt::retry) return;
  // next reaches the limit after the third delayed attempt, so the chain ends even if the text is
  // still not ready.
  if (next >= attemptLimit || !OverlayEngine::hasShared()) return;
  OverlayEngine::shared().services().scheduler->after(
      retryDelay(next), [next, attemptLimit, element, range, durationSeconds, guard] {
        highlightRetry(next, attemptLimit, element, range, durationSeconds, guard);
      });
}

void VisualAnnotator::showLoader() {
  if (!OverlayEngine::hasShared()) return;
  // Queued even when the caller is already on the main thread, so shows and hides keep their call
  // order.
  OverlayEngine::shared().services().scheduler->async([] {
    if (!OverlayEngine::hasShared()) return;
    OverlayEngine& engine = OverlayEngine::shared();
    const ax::ElementRef element = focusedElement(engine);
    // Each lookup runs only when the one before it gave something; the log records which ones came
    // back.
    const std::optional<ax::Range> range = element ? AXManager::selectedRange(element) : std::nullopt;
    const std::optional<ax::Rect> bounds = range ? AXManager::boundsForRange(*range, element) : std::nullopt;
    const QString rect = bounds ? QStringLiteral("x=%1 y=%2 w=%3 h=%4")
                                      .arg(bounds->x, 0, 'f', 1)
                                      .arg(bounds->y, 0, 'f', 1)
                                      .arg(bounds->width, 0, 'f', 1)
                                      .arg(bounds->height, 0, 'f', 1)
                                : QStringLiteral("nil");
    logLine(QStringLiteral("[ZQ-Mac][VisualAnnotator] loader=show focused=%1 range=%2 rect=%3")
                .arg(element ? 1 : 0)
                .arg(range ? 1 : 0)
                .arg(rect));
    engine.showLoader(bounds);
  });
}

void VisualAnnotator::hideLoader() {
  if (!OverlayEngine::hasShared()) return;
  OverlayEngine::shared().services().scheduler->async([] {
    if (!OverlayEngine::hasShared()) return;
    logLine("[ZQ-Mac][VisualAnnotator] loader=hide");
    OverlayEngine::shared().clearLoader();
  });
}

}  // namespace zq
