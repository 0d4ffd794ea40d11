#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/backend/UsageEventReporter.h"
#include "app/review/DiffOverlayViewModel.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

namespace platform {
class Pasteboard;
class Preferences;
}  // namespace platform

// What the review window does: apply (at once, or queued until the rewrite has loaded, ended by a
// 15 s time-out when no completion comes), copy (at once or when loaded), refresh, one automatic
// retry per offline status when the network returns, show or hide removed text, like and close,
// and the two keyboard shortcuts. Works on the window's model and its own small state; the real
// work goes to the pipeline through the model's closures. Main thread, except the apply
// completion, which may come from any thread.
class DiffOverlayActions : public QObject {
  Q_OBJECT

 public:
  static constexpr platform::Millis kApplyTimeout{15000};
  static constexpr platform::Millis kCopyReset{1200};
  static const QString kShowRemovedKey;  // "zq.diff.showStrikethroughs"
  // Key codes and modifier bits of the shortcuts, as the key table and the hot keys store them.
  static constexpr uint16_t kReturnKeyCode = 36;
  static constexpr uint16_t kDeleteKeyCode = 51;
  static constexpr uint64_t kCommandFlag = 0x100000;
  static constexpr uint64_t kOptionFlag = 0x80000;

  struct Services {
    platform::Scheduler* scheduler = nullptr;
    platform::Preferences* preferences = nullptr;
    platform::Pasteboard* pasteboard = nullptr;
    UsageEventReporter events;
  };

  DiffOverlayActions(DiffOverlayViewModel& model, Services services, QObject* parent = nullptr);
  ~DiffOverlayActions() override;

  void apply();
  void runQueuedApply(bool loading);
  void copyButtonAction();
  void copyRewrittenText();
  void copyWhenReadyCheck(bool loading);
  void refresh(const std::optional<QString>& event);
  void autoRetryAfterReconnect(bool online);
  void resetAutoRetryFlag();
  // The lines changed (a revert, a new rewrite): what was copied is no longer the text shown.
  void linesChanged();
  void toggleShowRemoved();
  void toggleLike();
  void closeButtonAction();
  void closeShortcutAction();
  // Command+Option with Return applies, with Delete closes; other flags may be held too. The
  // action runs on the next turn of the main queue; answers whether the press was taken.
  bool handleKeyDown(uint16_t keyCode, uint64_t modifierFlags);

  bool showRemoved() const;
  bool didCopy() const { return didCopy_; }
  bool copyWhenReady() const { return copyWhenReady_; }
  bool didAutoRetryAfterReconnect() const { return didAutoRetry_; }

 Q_SIGNALS:
  void stateChanged();

 private:
  struct ApplyAttempt;
  void handleApplyCompletion(const std::shared_ptr<ApplyAttempt>& attempt, bool success);

  QPointer<DiffOverlayViewModel> model_;
  Services services_;
  bool didCopy_ = false;
  bool copyWhenReady_ = false;
  bool didAutoRetry_ = false;
  std::shared_ptr<ApplyAttempt> latestApply_;
};

}  // namespace zq
