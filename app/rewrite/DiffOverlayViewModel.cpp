/*
 * Holds the review window's displayed state and decides whether an incoming update may replace it,
 * judged by request ID and sequence.
 */
#include "app/rewrite/DiffOverlayViewModel.h"

namespace zq {

DiffOverlayViewModel::DiffOverlayViewModel(QString title, std::optional<QString> statusMessage, bool isRetryableStatus,
                                           std::optional<RewriteFailureKind> statusKind, QList<DiffLine> lines,
                                           bool isContentLoading, std::optional<int> requestId, QString phase,
                                           std::optional<int> sequence, QObject* parent)
    : QObject(parent),
      title(std::move(title)),
      statusMessage(std::move(statusMessage)),
      isRetryableStatus(isRetryableStatus),
      statusKind(statusKind),
      lines(std::move(lines)),
      isContentLoading(isContentLoading),
      requestId(requestId),
      phase(std::move(phase)),
      sequence(sequence) {}

bool DiffOverlayViewModel::shouldAccept(std::optional<int> givenRequestId, std::optional<int> givenSequence) const {
  // An update missing either value is always accepted.
  if (!givenRequestId || !givenSequence) return true;
  // A different request replaces what is shown, whatever its sequence.
  if (!requestId || *requestId != *givenRequestId) return true;
  // For the same request, only a strictly newer sequence is accepted. With 3 shown, a given 3 is
  // rejected and a given 4 is accepted.
  if (!sequence || *sequence < *givenSequence) return true;
  return false;
}

}  // namespace zq
