/*
 * Runs one polish cycle from activation to the start of the suggestion fetch. triggerRewrite drops
 * an activation while a cycle or an apply is running or while the debounce interval has not
 * passed, then gives the cycle a request id. ensureTargetFrontmost brings the source application
 * forward and waits for its focus to settle. captureAndRequest then picks a read strategy,
 * captures the text and either starts the fetch behind a loader or shows the no-selection panel
 * and ends the cycle. Window work is deferred through queue, which drops work once the controller
 * is gone.
 */
#include "app/rewrite/RewriteController.h"

#include <iterator>

#include "app/accessibility/AXManager.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "app/rewrite/OverlayEngine.h"
#include "app/rewrite/UndoManagerService.h"
#include "platform/ax/Attribute.h"
#include "platform/ax/System.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextMetrics.h"
#include "platform/x11/Workspace.h"

namespace zq {

const QString RewriteController::kActivityWindowRefresh = QStringLiteral("ActivityWindowRefresh");
const QString RewriteController::kPracticeApplyPerformed = QStringLiteral("PracticeApplyPerformed");
const QString RewriteController::kPracticeRestoreSelection = QStringLiteral("PracticeRestoreSelection");
const QString RewriteController::kReviewTitle = QStringLiteral("Review changes");

namespace {

// Set only by setShared. The destructor clears it only when it points to the dying controller.
RewriteController* sharedController = nullptr;

QString bit(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// Yields the fallback text both when there is no application and when its bundle identifier is
// empty.
QString bundleOr(const std::optional<platform::RunningApplication>& application, const char* absent) {
  if (application && !application->bundleIdentifier.isEmpty()) return application->bundleIdentifier;
  return QString::fromLatin1(absent);
}

std::optional<QString> nonEmpty(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

RewriteController::RewriteController(RewriteControllerServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  Q_ASSERT(services_.scheduler && services_.notifications && services_.workspace && services_.overlay);
  // Without an injected undo service, the process-wide one is used.
  undoService_ = services_.undo ? services_.undo : &UndoManagerService::shared();
}

RewriteController::~RewriteController() {
  if (sharedController == this) sharedController = nullptr;
}

RewriteController& RewriteController::shared() {
  // qFatal aborts, so callers never get a null reference here.
  if (!sharedController) qFatal("RewriteController::shared() used before the composition root installed one");
  return *sharedController;
}

bool RewriteController::hasShared() { return sharedController != nullptr; }

void RewriteController::setShared(RewriteController* controller) { sharedController = controller; }

QString RewriteController::targetNotFrontMessage(const QString& applicationName) {
  return refusalMessage(QStringLiteral("targetNotFront"), applicationName);
}

QString RewriteController::refusalMessage(const QString& reason, const QString& applicationName) {
  // The status line shows two lines at most: each message says what happened and what to do in
  // that room, with some to spare for the application's name (%1).
  struct Message {
    const char* reason;
    const char* text;
  };
  static constexpr Message kMessages[] = {
      {"focusChanged",
       "Zenquill didn\u2019t write the rewrite: another field of %1 has the focus. Click back into your text and "
       "apply again."},
      {"windowChanged",
       "Zenquill didn\u2019t write the rewrite: another window of %1 is in front. Go back to your text and apply "
       "again."},
      {"selectionChanged",
       "Zenquill didn\u2019t write the rewrite: your text or its selection in %1 changed meanwhile. Select it again "
       "and polish."},
      {"caretMoved",
       "Zenquill didn\u2019t write the rewrite: the caret in %1 moved meanwhile. Put it back and use the clipboard "
       "again."},
      {"targetNotFront",
       "Zenquill didn\u2019t write the rewrite: %1 isn\u2019t in front any more. Copy it, or apply again from %1."},
  };
  // An unknown reason falls back to the last entry, the target-not-front message. arg fills every
  // %1, so that message shows the name twice.
  const Message* chosen = &kMessages[std::size(kMessages) - 1];
  for (const Message& message : kMessages) {
    if (reason == QLatin1String(message.reason)) chosen = &message;
  }
  return QString::fromUtf8(chosen->text).arg(applicationName);
}

// ---- Helpers ----

std::optional<platform::RunningApplication> RewriteController::frontmost() const {
  std::optional<platform::RunningApplication> front = services_.workspace->frontmostApplication();
  // An application that reports itself invalid is treated like no application at all.
  if (front && !front->isValid()) return std::nullopt;
  return front;
}

QString RewriteController::frontBundleText(const char* absent) const { return bundleOr(frontmost(), absent); }

OnboardingSnapshot RewriteController::onboarding() const {
  return services_.onboardingState ? services_.onboardingState() : OnboardingSnapshot{};
}

bool RewriteController::isOnboardingPractice() const {
  const OnboardingSnapshot state = onboarding();
  return state.isActive && state.currentStep == kPracticeStep;
}

// Stamping the end time makes the debounce window count from the end of the failed cycle, not only
// from its activation.
void RewriteController::endCycleNow() {
  isRewriteInProgress_ = false;
  lastActivationAt_ = services_.scheduler->now();
}

// The work runs on a later turn and only while the controller is still alive.
void RewriteController::queue(std::function<void()> work) {
  QPointer<RewriteController> self(this);
  services_.scheduler->async([self, work = std::move(work)]() {
    if (self) work();
  });
}

// ---- Activation and request identity ----

void RewriteController::triggerRewrite(bool autoReplace, bool allowClipboard, bool forceClipboard,
                                       bool useExistingClipboard) {
  // Clears the offline flag once the path is back online, before the debounce checks.
  if (services_.isPathOnline()) services_.setHasRecentOfflineError(false);
  // Monotonic time: a clock set back by the person or the network cannot block polishing.
  const platform::Millis now = services_.scheduler->now();
  if (isRewriteInProgress_ || activeApplies_ > 0) {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=debounced reason=inFlight allowClipboard=") + bit(allowClipboard));
    return;
  }
  // A second activation within kRewriteDebounceInterval of the last stamp is dropped, and the gap
  // is logged in milliseconds.
  if (lastActivationAt_ && now - *lastActivationAt_ < kRewriteDebounceInterval) {
    const qint64 deltaMs = (now - *lastActivationAt_).count();
    logLine(
        QStringLiteral("[ZQ-Mac][Rewrite] stage=debounced reason=timeWindow deltaMs=%1 allowClipboard=").arg(deltaMs) +
        bit(allowClipboard));
    return;
  }
  // Windows of an earlier request go before anything of this one shows.
  OverlayEngine* overlay = services_.overlay;
  // Queued before any later window work of this request, so the earlier request's windows close
  // first.
  queue([overlay]() {
    overlay->closeDiff();
    overlay->closeNoSelection();
  });
  lastActivationAt_ = now;
  isRewriteInProgress_ = true;
  const int id = beginRewriteRequest();
  logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=invoke allowClipboard=") + bit(allowClipboard) +
          QStringLiteral(" accepted=1 forceClipboard=") + bit(forceClipboard) + QStringLiteral(" useExisting=") +
          bit(useExistingClipboard) + QStringLiteral(" requestId=%1").arg(id));
  QPointer<RewriteController> self(this);
  // No pinned target here, so the application in front or the last target is brought forward.
  // captureAndRequest checks self again itself.
  ensureTargetFrontmost(self, std::nullopt, [self, forceClipboard, useExistingClipboard, autoReplace, id]() {
    captureAndRequest(self, forceClipboard, useExistingClipboard, autoReplace, id);
  });
}

// Ids only grow. Clearing both sets keeps cancel and finalize marks of older requests from
// reaching the new one, and its overlay sequence starts at 0.
int RewriteController::beginRewriteRequest() {
  const int id = nextRewriteRequestId_++;
  currentRequestId_ = id;
  cancelledRewriteRequestIds_.clear();
  finalizedRewriteRequestIds_.clear();
  overlaySequenceByRequestId_[id] = 0;
  return id;
}

bool RewriteController::isRequestIdInSet(int requestId, RequestSet set) const {
  const std::set<int>& ids = set == RequestSet::cancelled ? cancelledRewriteRequestIds_ : finalizedRewriteRequestIds_;
  return ids.count(requestId) > 0;
}

// operator[] creates the entry at 0 for an unknown id, so its first call returns 1.
int RewriteController::nextOverlaySequence(int requestId) {
  const int next = overlaySequenceByRequestId_[requestId] + 1;
  overlaySequenceByRequestId_[requestId] = next;
  return next;
}

void RewriteController::recordHostUsage(const QString& hostKey) {
  // Without an application in front there is no one to count the use for; a record under the
  // empty key would show as a nameless row in the strategy table.
  if (hostKey.isEmpty()) return;
  const std::optional<platform::RunningApplication> front = frontmost();
  // The localized name is passed only when it is non-empty.
  services_.recordBundleUsage(hostKey, front ? nonEmpty(front->localizedName) : std::nullopt);
}

void RewriteController::updateLastTargetApp(const platform::RunningApplication& application) {
  const QString& bundleID = application.bundleIdentifier;
  // Our own application never becomes the target, except during onboarding.
  if (!bundleID.isEmpty() && bundleID == services_.mainBundleIdentifier && !onboarding().isActive) return;
  lastTargetApp_ = application;
  logLine(QStringLiteral("[ZQ-Mac][Rewrite] Active app changed. Updated lastTargetApp=") +
          (bundleID.isEmpty() ? QStringLiteral("nil") : bundleID));
}

// ---- Refocus ----

QCoro::Task<void> RewriteController::ensureTargetFrontmost(QPointer<RewriteController> self,
                                                           std::optional<RewriteTarget> pinned,
                                                           std::function<void()> continuation) {
  // Each exit of this coroutine hands control to continuation, including exits where the
  // controller is gone, so the cycle always goes on to capture.
  if (!self) {
    continuation();
    co_return;
  }
  platform::Scheduler* scheduler = self->services_.scheduler;
  // While the hot key's key is down the keyboard is ours: the application in front reports no
  // focused field, and a copy or paste we send would come back to us.
  if (self->services_.hotKeyHeld && self->services_.hotKeyHeld()) {
    // Polls until the hot key is released or kHotKeyReleaseWait has passed. Only a real release
    // adds the extra kAfterHotKeyRelease pause; a timeout goes on at once.
    const platform::Millis deadline = scheduler->now() + kHotKeyReleaseWait;
    while (self->services_.hotKeyHeld() && scheduler->now() < deadline) {
      co_await scheduler->sleep(kHotKeyReleasePoll);
      if (!self) {
        continuation();
        co_return;
      }
    }
    const bool released = !self->services_.hotKeyHeld();
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=hotkey-release released=") + bit(released));
    if (released) {
      co_await scheduler->sleep(kAfterHotKeyRelease);
      if (!self) {
        continuation();
        co_return;
      }
    }
  }
  const QString ours = self->services_.mainBundleIdentifier;
  std::optional<platform::RunningApplication> front = self->frontmost();
  const bool practice = self->isOnboardingPractice();
  logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=check-self-target frontApp=") + bundleOr(front, "nil") +
          QStringLiteral(" ourBundleId=") + ours + QStringLiteral(" isOnboardingPractice=") +
          (practice ? QStringLiteral("true") : QStringLiteral("false")));

  // During practice the text is in our own onboarding window, so it is refocused and asked to
  // restore its selection, and the wait is for our own application to be in front.
  if (practice) {
    if (self->services_.refocusOnboarding) self->services_.refocusOnboarding();
    self->services_.notifications->post(kPracticeRestoreSelection);
    co_await scheduler->sleep(kOnboardingFirstCheckDelay);
    if (!self) {
      continuation();
      co_return;
    }
    self->waitForOnboardingFocus(0, std::move(continuation));
    co_return;
  }

  std::optional<platform::RunningApplication> target;
  // An apply goes back to the very window the text came from: a process may have several.
  std::optional<quint64> window;
  // A pinned target wins over whatever is in front. Otherwise the front application updates
  // lastTargetApp_ unless it has no bundle identifier, is ours, or onboarding is active.
  if (pinned && pinned->application.isValid()) {
    // An apply goes back to the application the text came from, whatever is in front now.
    target = pinned->application;
    window = pinned->window;
  } else {
    if (front && !front->bundleIdentifier.isEmpty() && front->bundleIdentifier != ours &&
        !self->onboarding().isActive) {
      self->lastTargetApp_ = front;
    }
    target = self->lastTargetApp_;
  }
  if (!target) {
    logLine("[ZQ-Mac][Rewrite] stage=refocus skip reason=noTarget");
    continuation();
    co_return;
  }
  const QString targetText = bundleOr(target, "(nil)");
  if (front && !front->bundleIdentifier.isEmpty() && front->bundleIdentifier == ours) {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=refocus target=") + targetText +
            QStringLiteral(" reason=weAreFrontmost"));
  } else {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=refocus target=") + targetText +
            QStringLiteral(" reason=ensureFrontmost current=") + bundleOr(front, "(nil)"));
  }
  const qint64 pid = target->processIdentifier;
  platform::Workspace* workspace = self->services_.workspace;
  // Tries the pinned window first and falls back to activating the whole process when no window is
  // pinned or activating it fails.
  const auto bringForward = [workspace, pid, window] {
    if (!window || !workspace->activateWindow(*window)) workspace->activate(pid);
  };
  // Arrival needs the target process in front and, when a window is pinned, that window active.
  const auto arrived = [workspace, pid, window](const std::optional<platform::RunningApplication>& now) {
    if (!now || now->processIdentifier != pid) return false;
    return !window || workspace->activeWindow() == window;
  };
  bringForward();
  self->refocusViaAccessibility(*target);

  // Each check comes after kRefocusVerifyDelay. With kRefocusRetries = 2, the checks run at 2, 1
  // and 0 retries left: three checks and two more activations. After that the fallback goes on
  // anyway.
  for (int retriesLeft = kRefocusRetries;; --retriesLeft) {
    co_await scheduler->sleep(kRefocusVerifyDelay);
    if (!self) {
      continuation();
      co_return;
    }
    front = self->frontmost();
    if (arrived(front)) {
      logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=refocus success target=") + targetText);
      break;
    }
    if (retriesLeft < 1) {
      logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=refocus fallback current=") + bundleOr(front, "(nil)") +
              QStringLiteral(" expected=") + targetText);
      continuation();
      co_return;
    }
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=refocus retry remaining=%1 current=").arg(retriesLeft) +
            bundleOr(front, "(nil)") + QStringLiteral(" expected=") + targetText);
    bringForward();
    self->refocusViaAccessibility(*target);
  }

  // The accessibility layer may still report the previous application's focus for a moment.
  for (int attempt = 0;; ++attempt) {
    if (self->services_.hasFocusedElement()) {
      logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=ax-settle ready attempts=%1").arg(attempt));
      break;
    }
    if (attempt >= kSettleAttemptLimit) {
      logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=ax-settle timeout attempts=%1").arg(attempt));
      break;
    }
    co_await scheduler->sleep(kSettleInterval);
    if (!self) {
      continuation();
      co_return;
    }
  }
  // The continuation runs on a later turn, not inside this coroutine.
  scheduler->async(std::move(continuation));
}

// Asks the accessibility layer to make the application's element the system-wide focused
// application. When no accessibility service or no element is available, it logs axSet=0.
void RewriteController::refocusViaAccessibility(const platform::RunningApplication& application) {
  bool ok = false;
  if (services_.accessibility) {
    const ax::ElementRef systemWide = services_.accessibility->systemWide();
    const ax::ElementRef app = services_.accessibility->applicationElement(application.processIdentifier);
    if (systemWide && app) {
      ok = systemWide->setAttributeValue(ax::Attribute::FocusedApplication, ax::Value(app)) == ax::Error::Success;
    }
  }
  logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=refocus axSet=") + bit(ok) + QStringLiteral(" target=") +
          (application.bundleIdentifier.isEmpty() ? QStringLiteral("(nil)") : application.bundleIdentifier));
}

// Polls every kOnboardingFocusInterval until our own application is in front or
// kOnboardingFocusAttemptLimit retries are used. Either way it posts the selection-restore request
// again and continues. If the controller is destroyed meanwhile, the continuation runs at once.
void RewriteController::waitForOnboardingFocus(int attempt, std::function<void()> continuation) {
  const std::optional<platform::RunningApplication> front = frontmost();
  const QString frontID = front ? front->bundleIdentifier : QString();
  const QString frontText = bundleOr(front, "nil");
  bool finished = false;
  if (frontID == services_.mainBundleIdentifier) {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=onboarding-focus-restored front=") + frontText +
            QStringLiteral(" attempts=%1").arg(attempt));
    finished = true;
  } else if (attempt < kOnboardingFocusAttemptLimit) {
    const int next = attempt + 1;
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=onboarding-focus-wait attempt=%1 front=").arg(next) + frontText);
    QPointer<RewriteController> self(this);
    services_.scheduler->after(kOnboardingFocusInterval, [self, next, continuation]() {
      if (self) {
        self->waitForOnboardingFocus(next, continuation);
      } else {
        continuation();
      }
    });
    return;
  } else {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=onboarding-focus-timeout front=") + frontText);
    finished = true;
  }
  if (!finished) return;
  services_.notifications->post(kPracticeRestoreSelection);
  platform::Scheduler* scheduler = services_.scheduler;
  // Waits a turn, then kOnboardingContinueDelay, then one more turn before the continuation runs.
  scheduler->async([scheduler, continuation]() {
    scheduler->after(kOnboardingContinueDelay, [scheduler, continuation]() { scheduler->async(continuation); });
  });
}

// ---- Capture ----

ReadStrategy RewriteController::resolveReadStrategy(const std::optional<QString>& hostKey,
                                                    const std::optional<QString>& frontBundleID,
                                                    bool forceClipboard) const {
  // A forced clipboard read bypasses the per-application strategies.
  if (forceClipboard) return ReadStrategy::clipboardCopy;
  std::vector<QString> candidates;
  // While one of our own windows is in front, the application the person came from decides.
  if (frontBundleID && *frontBundleID == services_.mainBundleIdentifier && !isOnboardingPractice() && lastTargetApp_ &&
      !lastTargetApp_->bundleIdentifier.isEmpty()) {
    candidates.push_back(lastTargetApp_->bundleIdentifier);
  }
  if (hostKey) candidates.push_back(*hostKey);
  if (frontBundleID) candidates.push_back(*frontBundleID);
  for (const QString& candidate : candidates) {
    if (std::optional<ReadStrategy> strategy = services_.readStrategy(candidate)) return *strategy;
  }
  return ReadStrategy::automatic;
}

std::optional<CapturedText> RewriteController::capture(ReadStrategy strategy, bool useExistingClipboard) {
  const auto empty = [](const std::optional<CapturedText>& captured) {
    return !captured || captured->selectedText.isEmpty();
  };
  // A retry from the no-selection panel reads the clipboard as it is and ignores the strategy.
  if (useExistingClipboard) return services_.readExistingClipboard();
  switch (strategy) {
    case ReadStrategy::automatic:
      return services_.captureSelection();
    case ReadStrategy::axSmartRead:
      return services_.captureSelectionAXOnly();
    case ReadStrategy::clipboardCopy:
      return services_.captureSelectionByClipboard();
    // The combined strategies use the second method only when the first yields nothing or empty
    // text.
    case ReadStrategy::clipboardWithAXFallback: {
      std::optional<CapturedText> captured = services_.captureSelectionByClipboard();
      return empty(captured) ? services_.captureSelectionAXOnly() : captured;
    }
    case ReadStrategy::axWithClipboardFallback: {
      std::optional<CapturedText> captured = services_.captureSelectionAXOnly();
      return empty(captured) ? services_.captureSelectionByClipboard() : captured;
    }
  }
  return std::nullopt;
}

void RewriteController::captureAndRequest(QPointer<RewriteController> self, bool forceClipboard,
                                          bool useExistingClipboard, bool autoReplace, int requestId) {
  if (!self) return;  // nothing is left whose cycle could block a later activation
  RewriteController& c = *self;
  logLine("[ZQ-Mac][Rewrite] stage=focused");
  const std::optional<QString> hostKey = c.services_.currentHostKey();
  const std::optional<platform::RunningApplication> front = c.frontmost();
  const std::optional<QString> frontBundleID = front ? nonEmpty(front->bundleIdentifier) : std::nullopt;
  // Usage is recorded for the front bundle, and for the host key only when it differs, so one
  // activation does not count the same key twice.
  if (frontBundleID) c.recordHostUsage(*frontBundleID);
  if (hostKey && hostKey != frontBundleID) c.recordHostUsage(*hostKey);

  // The request's host is the host key, else the front bundle, else the last target's bundle
  // identifier.
  std::optional<QString> requestHost = hostKey ? hostKey : frontBundleID;
  if (!requestHost && c.lastTargetApp_) requestHost = nonEmpty(c.lastTargetApp_->bundleIdentifier);
  const std::optional<platform::RunningApplication> frontAgain = c.frontmost();
  std::optional<QString> hostName = frontAgain ? nonEmpty(frontAgain->localizedName) : std::nullopt;
  if (!hostName && c.lastTargetApp_) hostName = nonEmpty(c.lastTargetApp_->localizedName);
  const std::optional<QString> displayName = BundleIDConfigurationService::displayName(hostKey, hostName);
  const QString title = displayName ? QStringLiteral("Review changes for ") + *displayName : kReviewTitle;

  // Each exit below clears this capture context again, the success path only if the controller
  // survived the fetch start.
  c.services_.beginCaptureContext();
  const ReadStrategy strategy = c.resolveReadStrategy(hostKey, frontBundleID, forceClipboard);
  const QString captureSource = useExistingClipboard ? QStringLiteral("existing-clipboard") : QStringLiteral("primary");
  // The application the text comes from is the only one the rewrite may be written into.
  std::optional<RewriteTarget> target;
  // The target is recorded before the capture: the focused element, the active window and the
  // selection snapshot, so an apply can check that nothing moved.
  if (frontAgain) {
    const ax::ElementRef element = c.services_.focusedElement();
    target = RewriteTarget{*frontAgain, element, c.services_.workspace->activeWindow(),
                           AXManager::selectionSnapshot(element)};
  }
  const std::optional<CapturedText> captured = c.capture(strategy, useExistingClipboard);
  // The capture can run long enough for the controller to be destroyed.
  if (!self) return;

  if (captured && !captured->selectedText.isEmpty()) {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] capture=") + captureSource +
            QStringLiteral(" result=success len=%1").arg(graphemeCount(captured->selectedText)));
    auto request = std::make_shared<Request>();
    request->id = requestId;
    request->captureSource = captureSource;
    request->captured = *captured;
    request->title = title;
    request->autoReplace = autoReplace;
    request->target = target;
    const RequestRef ref = request;
    // An auto-replace shows only the loader. Otherwise a loading overlay is queued whose cancel
    // action cancels this request by id, and only while the controller lives.
    if (autoReplace) {
      c.services_.showLoader();
    } else {
      c.queue([self, ref]() {
        QPointer<RewriteController> weak = self;
        self->presentLoadingOverlay(ref, [weak, id = ref->id]() {
          if (weak) weak->cancelRequest(id);
        });
      });
    }
    // Offline goes straight to the offline result without a fetch.
    if (c.services_.isOffline()) {
      logLine("[ZQ-Mac][Rewrite] stage=offline detected=1 source=primary");
      c.handleSuggestions(SuggestionFetchResult::offline(), ref, autoReplace, false);
    } else {
      runSuggestionFetch(self, ref, requestHost, hostName);
    }
    if (self) self->services_.clearCaptureContext();
    return;
  }

  logLine("[ZQ-Mac][Rewrite] capture=primary result=empty");
  logLine("[ZQ-Mac][Rewrite] stage=abandon reason=noCapturedText");
  c.services_.hideLoader();
  c.services_.trackEvent(
      QStringLiteral("rewrite_capture_failed"),
      {{QStringLiteral("strategy"), persistedString(strategy)},
       {QStringLiteral("retry"), useExistingClipboard ? QStringLiteral("true") : QStringLiteral("false")}},
      requestHost, hostName);
  const OnboardingSnapshot state = c.onboarding();
  // No panel is shown during the shortcut-practice stage or the practice step of onboarding.
  const bool quietMoment =
      state.isActive && state.currentStep &&
      ((*state.currentStep == kShortcutPracticeStep && state.currentStage == kShortcutPracticeStage) ||
       *state.currentStep == kPracticeStep);
  if (!quietMoment) {
    c.queue([self, requestHost, hostName, autoReplace]() {
      self->showNoSelectionPanel(requestHost, hostName, autoReplace);
    });
  }
  // Ending the cycle lets the next activation through, subject only to the debounce.
  c.endCycleNow();
  c.services_.clearCaptureContext();
}

void RewriteController::showNoSelectionPanel(const std::optional<QString>& requestHost,
                                             const std::optional<QString>& hostName, bool autoReplace) {
  // Whether the panel offers its use-clipboard action depends on whether the clipboard holds
  // non-empty text.
  const std::optional<QString> clipboard = services_.pasteboard ? services_.pasteboard->string() : std::nullopt;
  const bool hasClipboardText = clipboard && !clipboard->isEmpty();
  QPointer<RewriteController> self(this);
  // Both retries start a new cycle with the clipboard allowed. useClipboard reads the existing
  // clipboard, while tryAgain captures again.
  auto useClipboard = [self, requestHost, hostName, autoReplace]() {
    logLine("[ZQ-Mac][Rewrite] ui=noSelection action=useClipboard");
    if (!self) return;
    self->services_.trackEvent(QStringLiteral("no_text_window_use_clipboard_pressed"), {}, requestHost, hostName);
    self->services_.overlay->closeNoSelection();
    if (self) self->triggerRewrite(autoReplace, true, false, true);
  };
  auto tryAgain = [self, requestHost, hostName, autoReplace]() {
    logLine("[ZQ-Mac][Rewrite] ui=noSelection action=tryAgain");
    if (!self) return;
    self->services_.trackEvent(QStringLiteral("no_text_window_ok_pressed"), {}, requestHost, hostName);
    self->services_.overlay->closeNoSelection();
    if (self) self->triggerRewrite(autoReplace, true, false, false);
  };
  auto openSettings = [self]() {
    if (self) self->services_.openAccessibilitySettings();
  };
  // The panel is shown on a later turn, after the queued closing of earlier windows.
  queue([self, hasClipboardText, useClipboard, tryAgain, openSettings]() {
    self->services_.overlay->showNoSelection(hasClipboardText, true, useClipboard, tryAgain, openSettings);
  });
}

}  // namespace zq
