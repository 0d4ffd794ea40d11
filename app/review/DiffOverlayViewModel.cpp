/*
 * Holds the review window's state, with one change signal per field plus a general changed signal.
 * Every setter goes through assign, which ignores equal values, and through notify, which either
 * emits at once or, during applyUpdate, holds the signals back. So listeners of a whole update see
 * every field already set and get one changed at the end. shouldAccept decides whether an update
 * tagged with a request id and sequence is new enough. replaceWithOriginal reverts a single piece
 * through ReviewText.
 */
#include "app/review/DiffOverlayViewModel.h"

#include "app/diff/ReviewText.h"

namespace zq {

namespace {
// Lines compare by their ids too, so a new diff of the same texts is a change.
bool sameLines(const QList<DiffLine>& a, const QList<DiffLine>& b) {
  // Different lengths differ at once; otherwise lines are compared pairwise with their own ==.
  if (a.size() != b.size()) return false;
  for (qsizetype k = 0; k < a.size(); ++k) {
    if (!(a[k] == b[k])) return false;
  }
  return true;
}
}  // namespace

DiffOverlayViewModel::DiffOverlayViewModel(QString title, std::optional<QString> statusMessage, bool isRetryableStatus,
                                           std::optional<RewriteFailureKind> statusKind, QList<DiffLine> lines,
                                           bool isContentLoading, std::optional<int> requestId, QString phase,
                                           std::optional<int> sequence, QObject* parent)
    : QObject(parent),
      title_(std::move(title)),
      statusMessage_(std::move(statusMessage)),
      isRetryableStatus_(isRetryableStatus),
      statusKind_(statusKind),
      lines_(std::move(lines)),
      isContentLoading_(isContentLoading),
      requestId_(requestId),
      phase_(std::move(phase)),
      sequence_(sequence) {}

bool DiffOverlayViewModel::shouldAccept(std::optional<int> givenRequestId, std::optional<int> givenSequence) const {
  // Updates without both tags are always accepted.
  if (!givenRequestId || !givenSequence) return true;
  // Any other request is accepted, e.g. current 4 and given 3 or 5.
  if (!requestId_ || *requestId_ != *givenRequestId) return true;
  // Within the same request only a strictly later sequence passes: current 7 rejects 7 and accepts
  // 8. A missing current sequence accepts anything.
  if (!sequence_ || *sequence_ < *givenSequence) return true;
  return false;
}

bool DiffOverlayViewModel::applyUpdate(Update update) {
  // Keeps a settled, retryable status of a request from being turned back into loading by that
  // same request; nothing changes and false is returned. Two absent request ids count as equal
  // here.
  if (requestId_ == update.requestId && isRetryableStatus_ && !isContentLoading_ && update.isContentLoading) {
    return false;
  }
  // Taken before any setter runs: a queued apply survives only if it was queued while loading.
  const bool keepQueued = applyQueued_ && isContentLoading_;
  // From here, notify collects signals instead of emitting them.
  heldSignals_.emplace();
  setTitle(update.title);
  setStatusMessage(update.statusMessage);
  setIsRetryableStatus(update.isRetryableStatus);
  setStatusKind(update.statusKind);
  setRequestId(update.requestId);
  setPhase(update.phase);
  setSequence(update.sequence);
  setLines(update.lines);
  // The new phase's handlers and apply flags are in place before loading ends: an apply queued
  // while loading runs when it does, through this phase's handler, and is not queued again.
  setOnApply(std::move(update.onApply));
  setOnClose(std::move(update.onClose));
  setOnRefresh(std::move(update.onRefresh));
  setApplyFailed(false);
  // Each update starts with no apply in progress and no failure.
  setIsApplying(false);
  setApplyQueued(keepQueued);
  // Set last, so its held signal is emitted last, after every other field and the new handlers are
  // in place.
  setIsContentLoading(update.isContentLoading);
  // Moved out and reset before emitting, so setters called by listeners emit at once rather than
  // adding to the list being walked.
  const std::vector<Signal> held = std::move(*heldSignals_);
  heldSignals_.reset();
  for (Signal signal : held) Q_EMIT(this->*signal)();
  // One changed for the whole batch, and none when no field changed.
  if (!held.empty()) Q_EMIT changed();
  return true;
}

// Recomputed from the lines on each call.
QString DiffOverlayViewModel::finalText() const { return ReviewText::finalText(lines_); }

void DiffOverlayViewModel::replaceWithOriginal(const QUuid& segmentId) {
  // No result means no piece was reverted, and no signal is sent.
  if (std::optional<QList<DiffLine>> reverted = ReviewText::replacingWithOriginal(lines_, segmentId)) {
    lines_ = std::move(*reverted);
    notify(&DiffOverlayViewModel::linesChanged);
  }
}

template <typename T>
void DiffOverlayViewModel::assign(T& field, const T& value, Signal signal) {
  // Equal values send no signal.
  if (field == value) return;
  field = value;
  notify(signal);
}

void DiffOverlayViewModel::notify(Signal signal) {
  // During applyUpdate the signal is queued and changed is sent once later.
  if (heldSignals_) {
    heldSignals_->push_back(signal);
    return;
  }
  Q_EMIT(this->*signal)();
  Q_EMIT changed();
}

void DiffOverlayViewModel::setTitle(const QString& v) { assign(title_, v, &DiffOverlayViewModel::titleChanged); }
void DiffOverlayViewModel::setStatusMessage(const std::optional<QString>& v) {
  assign(statusMessage_, v, &DiffOverlayViewModel::statusMessageChanged);
}
void DiffOverlayViewModel::setIsRetryableStatus(bool v) {
  assign(isRetryableStatus_, v, &DiffOverlayViewModel::isRetryableStatusChanged);
}
void DiffOverlayViewModel::setStatusKind(const std::optional<RewriteFailureKind>& v) {
  assign(statusKind_, v, &DiffOverlayViewModel::statusKindChanged);
}
void DiffOverlayViewModel::setLines(const QList<DiffLine>& v) {
  // Compared with sameLines, so a new diff of the same text still counts as a change through its
  // ids.
  if (sameLines(lines_, v)) return;
  lines_ = v;
  notify(&DiffOverlayViewModel::linesChanged);
}
void DiffOverlayViewModel::setIsContentLoading(bool v) {
  assign(isContentLoading_, v, &DiffOverlayViewModel::isContentLoadingChanged);
}
void DiffOverlayViewModel::setIsApplying(bool v) { assign(isApplying_, v, &DiffOverlayViewModel::isApplyingChanged); }
void DiffOverlayViewModel::setApplyFailed(bool v) {
  assign(applyFailed_, v, &DiffOverlayViewModel::applyFailedChanged);
}
void DiffOverlayViewModel::setApplyQueued(bool v) {
  assign(applyQueued_, v, &DiffOverlayViewModel::applyQueuedChanged);
}
void DiffOverlayViewModel::setIsLiked(bool v) { assign(isLiked_, v, &DiffOverlayViewModel::isLikedChanged); }
void DiffOverlayViewModel::setRequestId(const std::optional<int>& v) {
  assign(requestId_, v, &DiffOverlayViewModel::requestIdChanged);
}
void DiffOverlayViewModel::setPhase(const QString& v) { assign(phase_, v, &DiffOverlayViewModel::phaseChanged); }
void DiffOverlayViewModel::setSequence(const std::optional<int>& v) {
  assign(sequence_, v, &DiffOverlayViewModel::sequenceChanged);
}

}  // namespace zq
