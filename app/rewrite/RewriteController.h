#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QCoroTask>

#include "app/accessibility/CapturedText.h"
#include "app/review/DiffOverlayViewModel.h"
#include "app/rewrite/RewriteControllerServices.h"
#include "app/rewrite/RewriteTarget.h"
#include "app/rewrite/Suggestion.h"
#include "app/rewrite/SuggestionFetchResult.h"
#include "platform/foundation/Scheduler.h"
#include "platform/x11/RunningApplication.h"

namespace zq {

// Runs one polish request at a time, from the hot key (or menu, popover, "Use Clipboard") to the
// rewrite written back, shown for review, or abandoned: activation guard, refocus of the target
// application, capture by the host's read strategy, the suggestion fetch, the review window or the
// Fast Polish write, the write route per host and the undo, telemetry and history records.
//
// A rewrite is only ever written into the application its text was captured from: every apply
// brings that application back and refuses to write while another one is in front.
//
// Main thread only. Delayed steps and the callbacks handed to windows hold the controller through
// a QPointer and do nothing (or report failure) once it is gone.
class RewriteController : public QObject {
  Q_OBJECT

 public:
  static constexpr platform::Millis kRewriteDebounceInterval{350};
  static constexpr platform::Millis kRefocusVerifyDelay{200};
  static constexpr int kRefocusRetries = 2;
  static constexpr int kSettleAttemptLimit = 5;
  static constexpr platform::Millis kSettleInterval{60};
  static constexpr platform::Millis kOnboardingFirstCheckDelay{50};
  static constexpr int kOnboardingFocusAttemptLimit = 5;
  static constexpr platform::Millis kOnboardingFocusInterval{100};
  static constexpr platform::Millis kOnboardingContinueDelay{80};
  static constexpr int kPracticeStep = 4;
  static constexpr int kShortcutPracticeStep = 3;
  static constexpr int kShortcutPracticeStage = 2;
  // A hot key held down keeps the keyboard from the person's application; the capture and the
  // apply wait this long at most for its release, looking this often.
  static constexpr platform::Millis kHotKeyReleaseWait{1000};
  static constexpr platform::Millis kHotKeyReleasePoll{20};
  // After the release the application takes its focus back.
  static constexpr platform::Millis kAfterHotKeyRelease{50};
  // An apply stays in progress until the write's own clipboard restore has run (it comes
  // TextWriter::kClipboardRestoreDelay after the write); this long after the write returns.
  static constexpr platform::Millis kApplyClipboardTail{60};

  static const QString kActivityWindowRefresh;     // "ActivityWindowRefresh"
  static const QString kPracticeApplyPerformed;    // "PracticeApplyPerformed"
  static const QString kPracticeRestoreSelection;  // "PracticeRestoreSelection"
  static const QString kReviewTitle;               // "Review changes"

  enum class RequestSet { cancelled, finalized };

  explicit RewriteController(RewriteControllerServices services, QObject* parent = nullptr);
  ~RewriteController() override;

  // The one controller of the application, installed by the composition root (or a test).
  static RewriteController& shared();
  static bool hasShared();
  static void setShared(RewriteController* controller);

  // Starts a polish cycle, or drops the call while one is in flight or within the debounce
  // interval of the last activation or cycle end.
  void triggerRewrite(bool autoReplace, bool allowClipboard, bool forceClipboard, bool useExistingClipboard);
  int beginRewriteRequest();
  bool isRequestIdInSet(int requestId, RequestSet set) const;
  int nextOverlaySequence(int requestId);
  // The active-application observer: another application came forward.
  void updateLastTargetApp(const platform::RunningApplication& application);
  void recordHostUsage(const QString& hostKey);

  // The message shown when a rewrite was not written because its application left the front.
  static QString targetNotFrontMessage(const QString& applicationName);
  // The message shown for an apply refused for a reason of the log ("targetNotFront",
  // "windowChanged", "focusChanged", "selectionChanged", or "caretMoved" for a selection change
  // after a clipboard read): what happened and what to do.
  static QString refusalMessage(const QString& reason, const QString& applicationName);

  // State, for the shell and tests.
  bool isRewriteInProgress() const { return isRewriteInProgress_; }
  bool isApplyInProgress() const { return activeApplies_ > 0; }
  std::optional<platform::Millis> lastActivationAt() const { return lastActivationAt_; }
  int nextRewriteRequestId() const { return nextRewriteRequestId_; }
  const std::optional<platform::RunningApplication>& lastTargetApp() const { return lastTargetApp_; }
  const RewriteControllerServices& services() const { return services_; }

 private:
  // What a request carries from its capture to every presentation and apply.
  struct Request {
    int id = 0;
    QString captureSource;
    CapturedText captured;
    QString title;
    bool autoReplace = false;
    std::optional<RewriteTarget> target;
  };
  using RequestRef = std::shared_ptr<const Request>;
  enum class ApplyOutcome { written, failed, refused };
  struct ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::failed;
    // Why a refused apply wrote nothing, as refusalMessage takes it.
    QString refusal;
  };

  // --- Refocus ---
  // Brings the target forward, verifies it, waits for a focused element, then runs the
  // continuation. A pinned target is the captured application of an apply: it stays the target
  // whatever is in front.
  static QCoro::Task<void> ensureTargetFrontmost(QPointer<RewriteController> self, std::optional<RewriteTarget> pinned,
                                                 std::function<void()> continuation);
  void refocusViaAccessibility(const platform::RunningApplication& application);
  void waitForOnboardingFocus(int attempt, std::function<void()> continuation);
  bool isOnboardingPractice() const;

  // --- Capture ---
  static void captureAndRequest(QPointer<RewriteController> self, bool forceClipboard, bool useExistingClipboard,
                                bool autoReplace, int requestId);
  ReadStrategy resolveReadStrategy(const std::optional<QString>& hostKey, const std::optional<QString>& frontBundleID,
                                   bool forceClipboard) const;
  std::optional<CapturedText> capture(ReadStrategy strategy, bool useExistingClipboard);
  void showNoSelectionPanel(const std::optional<QString>& requestHost, const std::optional<QString>& hostName,
                            bool autoReplace);

  // --- Presentation ---
  struct Presentation {
    QString original;
    QString rewritten;
    std::optional<QString> statusMessage;
    bool isRetryableStatus = false;
    std::optional<RewriteFailureKind> statusKind;
    QString phase;
    bool isContentLoading = false;
    DiffOverlayViewModel::ApplyHandler onApply;
    std::function<void()> onClose;
    std::function<void()> onRefresh;
  };
  void presentOverlay(const RequestRef& request, Presentation presentation);
  void presentLoadingOverlay(const RequestRef& request, std::function<void()> onClose);
  // Marks the request closed by the person; ends the cycle when it is the current request's.
  void cancelRequest(int requestId);
  // Answers of any other request (cancelled, or superseded by a newer one) are ignored.
  bool isCurrentRequest(int requestId) const;

  // --- Fetch and outcome ---
  static QCoro::Task<void> runSuggestionFetch(QPointer<RewriteController> self, RequestRef request,
                                              std::optional<QString> hostAppId, std::optional<QString> hostAppName);
  static QCoro::Task<void> runRefreshFetch(QPointer<RewriteController> self, RequestRef request,
                                           std::optional<QString> hostAppId, std::optional<QString> hostAppName);
  void handleSuggestions(SuggestionFetchResult result, const RequestRef& request, bool autoReplace, bool forceReview);
  void presentStatus(const RequestRef& request, const SuggestionFetchResult& result, bool retryable);
  void presentSuggestionsWindow(const QList<Suggestion>& suggestions, const RequestRef& request);
  void refreshStatus(const RequestRef& request, bool retryable, bool isOfflineFailure);
  void presentRefreshLoadingOverlay(const RequestRef& request);
  void presentRefusal(const RequestRef& request, const Suggestion& suggestion, const QString& reason);

  // --- Review ---
  void presentReviewOverlay(const RequestRef& request, const Suggestion& suggestion,
                            std::shared_ptr<bool> refreshStarted, std::optional<QString> statusMessage = {});
  static void diffOverlayApply(QPointer<RewriteController> self, RequestRef request, QStringList writingTraits,
                               QString finalText, bool liked, DiffOverlayViewModel::ApplyCompletion completion);
  void diffOverlayClose(const RequestRef& request);
  void diffOverlayRefresh(const RequestRef& request, const std::shared_ptr<bool>& refreshStarted);
  static void suggestionsWindowSelection(QPointer<RewriteController> self, RequestRef request, Suggestion suggestion);

  // --- Apply ---
  // From the apply's refocus to its clipboard restore: the waits of a write serve the event loop,
  // and an activation from there would capture (and save the clipboard) in the middle of it.
  void beginApply();
  void endApplyAfterClipboardRestore();
  // Why the first write may not go out now: the captured application, window or element no
  // longer has the focus, or the captured selection is gone. Nothing when it may.
  std::optional<QString> writePlaceRefusal(const RewriteTarget& target, const CapturedText& captured);
  // The first write goes where the text was taken, by how it was taken: over the captured
  // selection, or over the host's selection (or at its caret) left as it was at the capture.
  std::optional<QString> selectionRefusal(const RewriteTarget& target, const CapturedText& captured);
  // A capture read from the element's selection: the selection must still be the captured text,
  // else the captured range is selected again when it still holds that text.
  std::optional<QString> capturedRangeRefusal(const ax::ElementRef& element, const CapturedText& captured);
  // Where nothing of the host says where its selection is (no element, or one that reports
  // neither selection nor caret): the host's selection, copied once more, must still be the
  // captured text. origin: how the text was taken, for the log.
  std::optional<QString> unreportedPlaceRefusal(const CapturedText& captured, const QString& origin);
  // The write into the captured application, refused while another application is in front.
  ApplyResult applyToCapturedTarget(const RequestRef& request, const QString& text, const QString& entryPoint,
                                    const QStringList& writingTraits, bool isLiked);
  bool applyRewrite(const QString& text, const CapturedText& captured, const QString& captureSource,
                    const QString& entryPoint, const QStringList& writingTraits, bool isLiked);
  bool applyConfiguredRoute(WriteStrategy strategy, const QString& text, const CapturedText& captured,
                            const QString& hostKey, const QString& prefix);
  bool applyHostRoute(const QString& text, const CapturedText& captured, const QString& hostKey, const QString& prefix);
  bool applyViaNativeTextChain(const QString& text, const CapturedText& captured, const QString& prefix);
  std::optional<QString> resolveHostAppId(const std::optional<QString>& targetBundleID, const QString& hostKey,
                                          const QString& frontBundleID) const;

  // --- Small helpers ---
  std::optional<platform::RunningApplication> frontmost() const;
  QString frontBundleText(const char* absent) const;
  OnboardingSnapshot onboarding() const;
  void endCycleNow();
  void queue(std::function<void()> work);

  RewriteControllerServices services_;
  UndoManagerService* undoService_ = nullptr;

  bool isRewriteInProgress_ = false;
  int activeApplies_ = 0;
  std::optional<platform::Millis> lastActivationAt_;
  int nextRewriteRequestId_ = 1;
  int currentRequestId_ = 0;
  std::set<int> cancelledRewriteRequestIds_;
  std::set<int> finalizedRewriteRequestIds_;
  std::map<int, int> overlaySequenceByRequestId_;
  std::optional<platform::RunningApplication> lastTargetApp_;
};

}  // namespace zq
