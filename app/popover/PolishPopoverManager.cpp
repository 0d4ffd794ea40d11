/*
 * Decides, one timer tick at a time, whether to show the polish popover for a drag-selection.
 * runTick passes gates, then tracks mouse buttons to turn a drag's release into a pending trigger.
 * It reads focus, editability, range and text through a ReusedAxAnswers cache with capture
 * fallbacks, then checks length, stability, binding, suppression and spacing before resolving an
 * anchor and asking the presenter to show. The presenter shares state_ by reference. start begins
 * the ticks, stop ends them and resets all state, and tickInFlight_ keeps ticks from overlapping
 * across awaits.
 */
#include "app/popover/PolishPopoverManager.h"

#include <cmath>

#include "app/accessibility/AXManager.h"
#include "app/popover/PolishPopoverPresenter.h"
#include "app/popover/PolishPopoverSettings.h"
#include "app/popover/PolishPopoverSignature.h"
#include "app/popover/ReusedAxAnswers.h"
#include "platform/desktop/InputMonitor.h"
#include "platform/desktop/Screens.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Preferences.h"
#include "platform/x11/KeyboardSynth.h"
#include "platform/x11/Workspace.h"

namespace zq {

// While the popover is shown and one of these applications is in front, losing the selection does
// not dismiss it.
const QStringList PolishPopoverManager::kStickyHostBundleIDs = {
    QStringLiteral("com.google.Chrome"), QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("google-chrome"),
    QStringLiteral("slack"), QStringLiteral("com.slack.Slack")};

namespace {

const QString kLogPrefix = QStringLiteral("[ZQ-Mac][PolishPopover] ");

struct FrequencyParameters {
  int minimumLength;
  double stabilityTime;
  double spacing;
};

// Only minimal uses stability time and spacing; every other frequency gets the always minimum
// length with neither.
FrequencyParameters parametersOf(PolishPopoverFrequency frequency) {
  if (frequency == PolishPopoverFrequency::minimal) {
    return {PolishPopoverManager::kMinimalMinimumLength, PolishPopoverManager::kMinimalStabilityTime,
            PolishPopoverManager::kMinimalSpacing};
  }
  return {PolishPopoverManager::kAlwaysMinimumLength, 0, 0};
}

// An exactly zero point is treated as having no location.
bool isZero(QPointF point) { return point.x() == 0 && point.y() == 0; }

// Clears the flag when the tick ends, however it ends.
struct InFlight {
  // The QPointer keeps the destructor from writing through the flag once the manager is gone
  // mid-await.
  QPointer<PolishPopoverManager> manager;
  bool* flag;
  ~InFlight() {
    if (manager) *flag = false;
  }
};

}  // namespace

QString anchorSourceName(PolishPopoverAnchorSource source) {
  switch (source) {
    case PolishPopoverAnchorSource::locked:
      return QStringLiteral("locked");
    case PolishPopoverAnchorSource::mouseup:
      return QStringLiteral("mouseup");
    case PolishPopoverAnchorSource::axBounds:
      return QStringLiteral("axBounds");
    case PolishPopoverAnchorSource::mouseNow:
      return QStringLiteral("mouseNow");
    case PolishPopoverAnchorSource::none:
      return QStringLiteral("none");
  }
  return {};
}

PolishPopoverManager::PolishPopoverManager(PolishPopoverServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  Q_ASSERT(services_.scheduler && services_.preferences && services_.screens && services_.accessibility);
  platform::InputMonitor* monitor = services_.inputMonitor;
  // The key changes whenever input events or front-application changes add up differently, and the
  // answers may be reused only while it holds.
  answers_ = std::make_unique<ReusedAxAnswers>(*services_.accessibility, [this, monitor]() -> uint64_t {
    const uint64_t input = monitor ? monitor->buttonRecord().inputEvents : 0;
    // Without a record of input nothing tells us when to read again: never reuse then.
    if (!monitor || !monitor->buttonRecord().available) return input + frontChanges_ + uint64_t(now() * 1000);
    return input + frontChanges_;
  });
  // The presenter holds state_ by reference, so resets here are seen there.
  presenter_ = std::make_unique<PolishPopoverPresenter>(services_, state_);
  if (services_.workspace) {
    connect(services_.workspace, &platform::Workspace::didActivateApplication, this,
            [this](const platform::RunningApplication& application) {
              front_ = application;
              // The count is raised on every activation, so cached accessibility answers are not
              // reused across a switch.
              ++frontChanges_;
            });
  }
}

PolishPopoverManager::~PolishPopoverManager() {
  // The timer is cancelled here; its callback also checks the QPointer before running.
  if (timer_) timer_->cancel();
}

// The scheduler counts milliseconds; the manager works in seconds.
double PolishPopoverManager::now() const { return double(services_.scheduler->now().count()) / 1000.0; }

int PolishPopoverManager::accessibilityReads() const { return answers_->innerReads(); }

void PolishPopoverManager::start(platform::Millis interval) {
  // start always begins from a clean stop, so calling it twice leaves one timer.
  stop();
  // The application in front once; from then on the workspace announces every change.
  if (services_.workspace) front_ = services_.workspace->frontmostApplication();
  ++frontChanges_;
  if (services_.inputMonitor) {
    const platform::ButtonRecord record = services_.inputMonitor->buttonRecord();
    // The counters are seeded so that clicks made before start are not taken as new ones.
    seenPresses_ = record.presses;
    seenReleases_ = record.releases;
  }
  QPointer<PolishPopoverManager> self(this);
  timer_ = services_.scheduler->every(interval, [self] {
    // A tick still awaiting accessibility or clipboard answers makes the next timer firing do
    // nothing.
    if (self && !self->tickInFlight_) runTick(self);
  });
}

void PolishPopoverManager::stop() {
  if (timer_) timer_->cancel();
  timer_.reset();
  presenter_->dismiss(QStringLiteral("stop"));
  // Everything goes, the pending trigger too (without a log line).
  state_ = PolishPopoverState{};
  presenter_->removeOutsideInteractionMonitors();
  presenter_->closeControls();
}

void PolishPopoverManager::clearSnooze() {
  PolishPopoverSettings::clearSnooze(*services_.preferences);
  // The snooze ends and the suppressed selection is forgotten, so that same selection can show
  // again.
  state_.dismissedSelectionSignature.reset();
  presenter_->rebuildRootView();
}

QCoro::Task<void> PolishPopoverManager::tick() {
  if (tickInFlight_) co_return;
  co_await runTick(QPointer<PolishPopoverManager>(this));
}

void PolishPopoverManager::beginPendingDragTrigger(std::optional<QPointF> mouseUpLocation, double at) {
  state_.lockedAnchorPoint.reset();
  state_.dismissedSelectionSignature.reset();
  // The trigger records when it began and expires kPendingDragTriggerDuration seconds later; the
  // two empty fields are filled on first sighting and binding.
  state_.pendingDragTrigger = PendingDragTrigger{at, mouseUpLocation, at + kPendingDragTriggerDuration, {}, {}};
}

void PolishPopoverManager::clearPendingDragTrigger(const QString& reason) {
  if (!state_.pendingDragTrigger) return;
  logLine(kLogPrefix + QStringLiteral("pending cleared reason=") + reason);
  state_.pendingDragTrigger.reset();
}

bool PolishPopoverManager::expirePendingDragTrigger(const QString& reason, double at) {
  // Returns true when nothing is pending or the trigger has just been cleared as expired. Returns
  // false while it may still wait, and callers then end the tick to try again.
  if (!state_.pendingDragTrigger) return true;
  // A trigger whose expiry equals `at` still counts as live.
  if (state_.pendingDragTrigger->expiresAt >= at) return false;
  clearPendingDragTrigger(reason);
  return true;
}

// Reasons are checked only while shown: a sticky host in front first, then the short window after
// a show.
std::optional<QString> PolishPopoverManager::keepVisibleReason(double at) const {
  if (!presenter_->isShown()) return std::nullopt;
  if (front_ && kStickyHostBundleIDs.contains(front_->bundleIdentifier)) {
    return QStringLiteral("sticky-host-selection-loss");
  }
  if (state_.lastPopoverShownTime && at - *state_.lastPopoverShownTime < kTransientPostShowDuration) {
    return QStringLiteral("transient-post-show");
  }
  return std::nullopt;
}

std::optional<QPointF> PolishPopoverManager::placementPoint(QPointF topLeft) const {
  const QPointF point = services_.screens->fromTopLeft(topLeft);
  if (isZero(point)) return std::nullopt;
  return point;
}

std::optional<QPointF> PolishPopoverManager::mouseLocationNow() const {
  const QPointF point = services_.screens->mouseLocation();
  if (isZero(point)) return std::nullopt;
  return point;
}

void PolishPopoverManager::endOrDismiss(double at, const QString& dismissReason) {
  if (keepVisibleReason(at)) return;
  presenter_->dismiss(dismissReason);
}

// The first matching reason in this order wins; it clears the pending trigger and dismisses with
// that reason.
bool PolishPopoverManager::passesGates(PolishPopoverFrequency frequency) {
  std::optional<QString> reason;
  if (frequency == PolishPopoverFrequency::never) {
    reason = QStringLiteral("frequency-never");
  } else if (PolishPopoverSettings::loadSnoozeState(services_.scheduler->wallNow(), *services_.preferences)) {
    reason = QStringLiteral("snoozed");
  } else if (services_.isRewriteInProgress && services_.isRewriteInProgress()) {
    reason = QStringLiteral("rewrite-in-progress");
  } else if (services_.isReviewWindowVisible && services_.isReviewWindowVisible()) {
    reason = QStringLiteral("review-window-open");
  } else if (services_.isHostileCaptureInProgress && services_.isHostileCaptureInProgress()) {
    reason = QStringLiteral("hostile-host");
  } else if (services_.isOnboardingActive && services_.isOnboardingActive()) {
    reason = QStringLiteral("onboarding");
  } else if (front_ && front_->bundleIdentifier == services_.mainBundleIdentifier) {
    reason = QStringLiteral("frontmost-self");
  }
  if (!reason) return true;
  clearPendingDragTrigger(*reason);
  presenter_->dismiss(*reason);
  return false;
}

// Returns false while a button is held, which ends the tick. Without a monitor or a record it
// returns true and the tick goes on.
bool PolishPopoverManager::trackMouse() {
  if (!services_.inputMonitor) return true;
  const platform::ButtonRecord record = services_.inputMonitor->buttonRecord();
  if (!record.available) return true;
  // Newness comes from changed counters, so presses and releases between two ticks are still
  // noticed.
  const bool newPress = record.presses != seenPresses_;
  const bool newRelease = record.releases != seenReleases_;
  seenPresses_ = record.presses;
  seenReleases_ = record.releases;

  if (newRelease) {
    // A press no tick saw (a click or a quick drag between two ticks) starts where it was made.
    if (!state_.lastMouseButtonsDown) {
      state_.mouseDownStartLocation = placementPoint(record.pressOfLastRelease);
      state_.mouseDragMaxDistance = 0;
    }
    const std::optional<QPointF> releasedAt = placementPoint(record.lastRelease);
    // The release point counts toward the drag: the pointer may have moved since the last sample.
    if (state_.mouseDownStartLocation && releasedAt) {
      const QPointF delta = *releasedAt - *state_.mouseDownStartLocation;
      state_.mouseDragMaxDistance = std::max(state_.mouseDragMaxDistance, std::hypot(delta.x(), delta.y()));
    }
    state_.lastMouseButtonsDown = false;
    const double distance = state_.mouseDragMaxDistance;
    if (releasedAt) state_.lastMouseUpLocation = releasedAt;
    state_.mouseDownStartLocation.reset();
    state_.mouseDragMaxDistance = 0;
    // A press at (100,100) released at (130,140) travelled 50; only a distance at least
    // kMinimumDragDistance starts a trigger.
    if (distance >= kMinimumDragDistance) {
      beginPendingDragTrigger(state_.lastMouseUpLocation, now());
      logLine(kLogPrefix + QStringLiteral("drag-mouseup detected hasLocation=") +
              (state_.lastMouseUpLocation ? QStringLiteral("1") : QStringLiteral("0")));
    } else {
      clearPendingDragTrigger(QStringLiteral("mouseup-without-drag"));
      state_.lastMouseUpLocation.reset();
    }
    // After a release with a button still held, the held branch below runs in the same tick.
    if (!record.held) return true;
  }

  if (record.held) {
    // A new press restarts the drag's origin even when the last tick already saw a button down.
    if (!state_.lastMouseButtonsDown || newPress) {
      state_.lastMouseButtonsDown = true;
      state_.mouseDownStartLocation = placementPoint(record.lastPress);
      state_.mouseDragMaxDistance = 0;
    }
    // Only while a button is held is the pointer asked where it is.
    if (const std::optional<QPointF> location = mouseLocationNow(); location && state_.mouseDownStartLocation) {
      const QPointF delta = *location - *state_.mouseDownStartLocation;
      state_.mouseDragMaxDistance = std::max(state_.mouseDragMaxDistance, std::hypot(delta.x(), delta.y()));
    }
    return false;
  }
  return true;
}

QCoro::Task<void> PolishPopoverManager::runTick(QPointer<PolishPopoverManager> self) {
  // This repeats tick()'s check because the timer calls runTick directly.
  if (!self || self->tickInFlight_) co_return;
  self->tickInFlight_ = true;
  // The guard's destructor clears the flag at every co_return.
  InFlight inFlight{self, &self->tickInFlight_};
  PolishPopoverManager* m = self.data();
  PolishPopoverState& state = m->state_;

  // Steps 1 to 7: the gates.
  const PolishPopoverFrequency frequency = PolishPopoverSettings::currentFrequency(*m->services_.preferences);
  const FrequencyParameters parameters = parametersOf(frequency);
  if (!m->passesGates(frequency)) co_return;

  // Step 8: the mouse.
  if (!m->trackMouse()) co_return;

  // A fresh drag wants fresh answers; otherwise those of the last tick serve while nothing moved.
  m->answers_->setReuseAllowed(!state.pendingDragTrigger);

  // Step 9: focus.
  ax::ElementRef element = AXManager::focusedElement(*m->answers_);
  if (!element) element = state.lastKnownFocusedElement;
  if (!element) {
    // With nothing focused, a live pending trigger ends the tick to wait; otherwise the popover is
    // dismissed unless a keep-visible reason holds.
    if (!m->expirePendingDragTrigger(QStringLiteral("timeout-no-focus"), m->now())) co_return;
    m->endOrDismiss(m->now(), QStringLiteral("not-editable"));
    co_return;
  }
  state.lastKnownFocusedElement = element;
  const ax::ElementRef ancestor = AXManager::editableAncestor(element, kEditableAncestorDepth);

  // Step 10: editability.
  std::optional<CapturedText> captured;
  // Editable means an editable ancestor within kEditableAncestorDepth, or a selected range
  // reported on the element itself.
  const bool editable = ancestor || AXManager::selectedRange(element);
  if (!editable) {
    if (!state.pendingDragTrigger) {
      m->endOrDismiss(m->now(), QStringLiteral("not-editable"));
      co_return;
    }
    // A non-editable element under a fresh drag can still provide text and range through the
    // accessibility-only capture.
    if (m->services_.captureSelectionAXOnly) captured = m->services_.captureSelectionAXOnly();
    if (!captured) {
      if (!m->expirePendingDragTrigger(QStringLiteral("timeout-not-editable"), m->now())) co_return;
      m->endOrDismiss(m->now(), QStringLiteral("not-editable"));
      co_return;
    }
  }

  // Step 11: the selected range.
  ax::ElementRef target = element;
  std::optional<ax::Range> range;
  if (!state.pendingDragTrigger) {
    range = AXManager::selectedRange(element);
    if (!range) {
      target = ancestor ? ancestor : element;
      range = AXManager::selectedRange(target);
    }
  } else {
    platform::Scheduler& scheduler = *m->services_.scheduler;
    // Retries pause between reads; self is checked after each await because the manager may have
    // been destroyed.
    range = co_await AXManager::selectedRangeWithRetry(scheduler, element, kRangeRetryAttempts, kRetryPausesMs);
    if (!self) co_return;
    if (!range) {
      target = ancestor ? ancestor : element;
      range = co_await AXManager::selectedRangeWithRetry(scheduler, target, kRangeRetryAttempts, kRetryPausesMs);
      if (!self) co_return;
    }
  }
  const double now = m->now();
  int64_t location = 0;
  int64_t length = 0;
  if (range) {
    location = range->location;
    length = range->length;
  } else if (captured) {
    location = captured->range.location;
    length = captured->range.length;
  }
  if (!range && !captured) {
    if (m->keepVisibleReason(now)) co_return;
    if (!m->expirePendingDragTrigger(QStringLiteral("timeout-no-selection"), now)) co_return;
    m->presenter_->dismiss(QStringLiteral("no-selection-or-too-short"));
    co_return;
  }
  // Captured text comes first; otherwise the text is read from whichever element gave the range.
  std::optional<QString> text = captured ? std::optional(captured->selectedText) : AXManager::selectedText(target);

  // Step 12: the fallback capture, only for a fresh drag that reports an empty range.
  bool tooShort = false;
  if (state.pendingDragTrigger && length == 0) {
    std::optional<CapturedText> probe;
    if (m->services_.captureSelectionAXOnly) probe = m->services_.captureSelectionAXOnly();
    // A non-empty accessibility-only probe marks the selection too short for this tick.
    if (probe && probe->range.length != 0) {
      tooShort = true;
    } else if (m->services_.keyboard &&
               m->services_.keyboard->frontChords() != platform::KeyboardSynth::FrontChords::editor) {
      // A copy keystroke into a terminal reaches whatever program runs there: none is sent.
      tooShort = true;
    } else {
      std::optional<CapturedText> clip;
      if (m->services_.captureSelectionByClipboard) clip = m->services_.captureSelectionByClipboard();
      if (!self) co_return;
      // Clipboard text is used only with a length of at least 1 and text that is not blank.
      if (clip && clip->range.length >= 1 && !clip->selectedText.trimmed().isEmpty()) {
        text = clip->selectedText;
        location = clip->range.location;
        length = clip->range.length;
      } else {
        tooShort = true;
      }
    }
  }

  // Step 13: minimum length.
  if (tooShort || length < parameters.minimumLength) {
    if (m->keepVisibleReason(now)) co_return;
    if (!m->expirePendingDragTrigger(QStringLiteral("timeout-too-short"), now)) co_return;
    m->presenter_->dismiss(QStringLiteral("no-selection-or-too-short"));
    co_return;
  }

  // Step 14: first sighting.
  if (state.pendingDragTrigger && !state.pendingDragTrigger->axSelectionFirstSeenTime) {
    state.pendingDragTrigger->axSelectionFirstSeenTime = now;
    const double delay = (now - state.pendingDragTrigger->mouseUpTime) * 1000.0;
    // Delay in milliseconds since mouse-up, truncated and clamped at 0.
    const qint64 delayMs = delay < 0 ? 0 : qint64(std::trunc(delay));
    logLine(kLogPrefix + QStringLiteral("pending ax-selection-first-seen delayMs=") + QString::number(delayMs));
  }

  // Step 15: whitespace only.
  if (text && text->trimmed().isEmpty()) {
    m->clearPendingDragTrigger(QStringLiteral("empty-selection"));
    m->presenter_->dismiss(QStringLiteral("empty-selection"));
    co_return;
  }

  // Step 16: stability.
  const QString signature = PolishPopoverSignature::selectionSignature(text, location, length);
  // A new signature records its time and dismisses, so the popover shows only on a later tick with
  // the same signature. Under always the stability time is 0, so that later tick passes at once.
  if (!state.stableSelectionSignature || *state.stableSelectionSignature != signature) {
    state.stableSelectionSignature = signature;
    state.stableSelectionTime = now;
    m->presenter_->dismiss(QStringLiteral("selection-changing"));
    state.lockedAnchorPoint.reset();
    co_return;
  }
  if (now - state.stableSelectionTime < parameters.stabilityTime) co_return;

  // Step 17: the trigger.
  if (!state.pendingDragTrigger) co_return;
  if (state.pendingDragTrigger->expiresAt < now) {
    m->clearPendingDragTrigger(QStringLiteral("timeout-before-bind"));
    co_return;
  }
  // The first stable signature binds the trigger; a different one afterwards waits until the
  // trigger expires.
  if (!state.pendingDragTrigger->boundSelectionSignature) {
    state.pendingDragTrigger->boundSelectionSignature = signature;
  } else if (*state.pendingDragTrigger->boundSelectionSignature != signature) {
    co_return;
  }

  // Step 18: the token of this drag-selection.
  const QString token = PolishPopoverSignature::telemetryToken(signature, state.pendingDragTrigger->mouseUpTime);

  // Step 19: suppression.
  if (state.dismissedSelectionSignature) {
    // The dismissed selection stays suppressed; any other signature lifts the suppression.
    if (*state.dismissedSelectionSignature == signature) co_return;
    state.dismissedSelectionSignature.reset();
  }

  // Step 20: spacing.
  if (state.lastPopoverShownTime) {
    const double elapsed = now - *state.lastPopoverShownTime;
    // Under always only a clock that went backwards blocks a show.
    if (frequency == PolishPopoverFrequency::always && elapsed < 0) co_return;
    if (frequency == PolishPopoverFrequency::minimal && elapsed < parameters.spacing) co_return;
  }

  // Step 21: anchor and show.
  const auto [point, source] = co_await m->resolveAnchor(location, length, target);
  if (!self) co_return;
  if (source == PolishPopoverAnchorSource::none) {
    m->clearPendingDragTrigger(QStringLiteral("no-anchor"));
    m->presenter_->dismiss(QStringLiteral("no-mouseup-anchor"));
    co_return;
  }
  logLine(kLogPrefix + QStringLiteral("anchor source=") + anchorSourceName(source));
  m->presenter_->show(token, point);
  // Locking the anchor makes later shows reuse this point until a new drag clears it.
  state.lockedAnchorPoint = point;
  state.lastSelectionSignature = signature;
  state.lastPopoverShownTime = now;
  state.pendingDragTrigger.reset();
}

QCoro::Task<std::pair<QPointF, PolishPopoverAnchorSource>> PolishPopoverManager::resolveAnchor(int64_t location,
                                                                                               int64_t length,
                                                                                               ax::ElementRef element) {
  // Anchor order: locked point, the trigger's mouse-up, the last mouse-up, accessibility bounds,
  // the pointer now, then none.
  if (state_.lockedAnchorPoint) co_return std::pair{*state_.lockedAnchorPoint, PolishPopoverAnchorSource::locked};
  if (state_.pendingDragTrigger && state_.pendingDragTrigger->mouseUpLocation) {
    co_return std::pair{*state_.pendingDragTrigger->mouseUpLocation, PolishPopoverAnchorSource::mouseup};
  }
  if (state_.lastMouseUpLocation) co_return std::pair{*state_.lastMouseUpLocation, PolishPopoverAnchorSource::mouseup};

  QPointer<PolishPopoverManager> self(this);
  platform::Scheduler& scheduler = *services_.scheduler;
  platform::Screens& screens = *services_.screens;
  const ax::Range range{location, length};
  auto anchorOf = [&screens](const ax::Rect& rect) {
    const QRectF placed = screens.fromTopLeft(QRectF(rect.x, rect.y, rect.width, rect.height));
    // The anchor is the horizontal centre of the converted bounds, at their y.
    return QPointF(placed.x() + placed.width() / 2, placed.y());
  };
  std::optional<ax::Rect> bounds;
  for (int attempt = 0; attempt < kRangeRetryAttempts && !bounds; ++attempt) {
    bounds = AXManager::boundsForRange(range, element);
    if (bounds || attempt + 1 >= kRangeRetryAttempts) break;
    // The pause index is clamped to the last entry of kRetryPausesMs.
    co_await scheduler.sleep(platform::Millis(kRetryPausesMs[std::min<int>(attempt, int(kRetryPausesMs.size()) - 1)]));
    if (!self) co_return std::pair{QPointF(), PolishPopoverAnchorSource::none};
  }
  // A non-empty range gets one more bounds read after the retries.
  if (!bounds && length >= 1) bounds = AXManager::boundsForRange(range, element);
  if (bounds) co_return std::pair{anchorOf(*bounds), PolishPopoverAnchorSource::axBounds};
  if (const std::optional<QPointF> mouse = mouseLocationNow()) {
    co_return std::pair{*mouse, PolishPopoverAnchorSource::mouseNow};
  }
  co_return std::pair{QPointF(), PolishPopoverAnchorSource::none};
}

}  // namespace zq
