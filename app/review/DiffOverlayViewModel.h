#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

#include "app/diff/DiffLine.h"
#include "app/review/RewriteFailureKind.h"

namespace zq {

// The review window's model: what it shows and the callbacks its actions call. The overlay engine
// creates it and then updates it in place (applyUpdate); the views read it, flip a few flags and
// call the closures. Every field has its own change signal, emitted only when the value really
// changes, followed by changed(). Main thread only.
class DiffOverlayViewModel : public QObject {
  Q_OBJECT

 public:
  using ApplyCompletion = std::function<void(bool success)>;
  using ApplyHandler = std::function<void(const QString& finalText, bool isLiked, ApplyCompletion completion)>;

  // One presentation of a rewrite request, as the engine writes it into an open window.
  struct Update {
    QString title;
    std::optional<QString> statusMessage;
    bool isRetryableStatus = false;
    std::optional<RewriteFailureKind> statusKind;
    std::optional<int> requestId;
    QString phase;
    std::optional<int> sequence;
    QList<DiffLine> lines;
    bool isContentLoading = false;
    ApplyHandler onApply;
    std::function<void()> onClose;
    std::function<void()> onRefresh;
  };

  DiffOverlayViewModel(QString title, std::optional<QString> statusMessage, bool isRetryableStatus,
                       std::optional<RewriteFailureKind> statusKind, QList<DiffLine> lines, bool isContentLoading,
                       std::optional<int> requestId, QString phase, std::optional<int> sequence,
                       QObject* parent = nullptr);

  // False for the same request with a sequence not newer than the one shown; true when either
  // value is absent on either side.
  bool shouldAccept(std::optional<int> requestId, std::optional<int> sequence) const;

  // Writes an accepted update in place. A loading update of the request whose retryable status is
  // on screen changes nothing (answers false): the status stays until a real result. Otherwise
  // every field is replaced, an apply in progress ends, and a queued apply survives only when the
  // model was still loading. The change signals come after every field is written, in the order
  // of the writes, so a handler of one change reads the whole update.
  bool applyUpdate(Update update);

  // The text the person gets when applying now.
  QString finalText() const;
  // Turns one added piece back into the original wording (or drops it when it replaced nothing).
  // Anything but an added piece of a line changes nothing and signals nothing.
  void replaceWithOriginal(const QUuid& segmentId);

  const QString& title() const { return title_; }
  const std::optional<QString>& statusMessage() const { return statusMessage_; }
  bool isRetryableStatus() const { return isRetryableStatus_; }
  const std::optional<RewriteFailureKind>& statusKind() const { return statusKind_; }
  bool isOffline() const { return statusKind_ == RewriteFailureKind::offline; }
  const QList<DiffLine>& lines() const { return lines_; }
  bool isContentLoading() const { return isContentLoading_; }
  bool isApplying() const { return isApplying_; }
  bool applyFailed() const { return applyFailed_; }
  bool applyQueued() const { return applyQueued_; }
  bool isLiked() const { return isLiked_; }
  const std::optional<int>& requestId() const { return requestId_; }
  const QString& phase() const { return phase_; }
  const std::optional<int>& sequence() const { return sequence_; }
  const ApplyHandler& onApply() const { return onApply_; }
  const std::function<void()>& onClose() const { return onClose_; }
  const std::function<void()>& onRefresh() const { return onRefresh_; }

  void setTitle(const QString& value);
  void setStatusMessage(const std::optional<QString>& value);
  void setIsRetryableStatus(bool value);
  void setStatusKind(const std::optional<RewriteFailureKind>& value);
  void setLines(const QList<DiffLine>& value);
  void setIsContentLoading(bool value);
  void setIsApplying(bool value);
  void setApplyFailed(bool value);
  void setApplyQueued(bool value);
  void setIsLiked(bool value);
  void setRequestId(const std::optional<int>& value);
  void setPhase(const QString& value);
  void setSequence(const std::optional<int>& value);
  void setOnApply(ApplyHandler value) { onApply_ = std::move(value); }
  void setOnClose(std::function<void()> value) { onClose_ = std::move(value); }
  void setOnRefresh(std::function<void()> value) { onRefresh_ = std::move(value); }

 Q_SIGNALS:
  void titleChanged();
  void statusMessageChanged();
  void isRetryableStatusChanged();
  void statusKindChanged();
  void linesChanged();
  void isContentLoadingChanged();
  void isApplyingChanged();
  void applyFailedChanged();
  void applyQueuedChanged();
  void isLikedChanged();
  void requestIdChanged();
  void phaseChanged();
  void sequenceChanged();
  // After any of the above.
  void changed();

 private:
  using Signal = void (DiffOverlayViewModel::*)();
  template <typename T>
  void assign(T& field, const T& value, Signal signal);
  // Emits `signal` and then changed(), or keeps both for the end of the update being applied.
  void notify(Signal signal);

  // While an update is applied: the signals of the fields it changed, in order.
  std::optional<std::vector<Signal>> heldSignals_;

  QString title_;
  std::optional<QString> statusMessage_;
  bool isRetryableStatus_ = false;
  std::optional<RewriteFailureKind> statusKind_;
  QList<DiffLine> lines_;
  bool isContentLoading_ = false;
  bool isApplying_ = false;
  bool applyFailed_ = false;
  bool applyQueued_ = false;
  bool isLiked_ = false;
  std::optional<int> requestId_;
  QString phase_;
  std::optional<int> sequence_;
  ApplyHandler onApply_;
  std::function<void()> onClose_;
  std::function<void()> onRefresh_;
};

}  // namespace zq
