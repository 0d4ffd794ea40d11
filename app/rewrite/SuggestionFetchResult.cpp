/*
 * Defines the offline message and code, and the factories for every fetch result. A success sets
 * only the suggestions. A failure sets only the four failure fields. The offline record is a
 * retryable failure carrying both offline constants and the offline kind.
 */
#include "app/rewrite/SuggestionFetchResult.h"

namespace zq {

const QString SuggestionFetchResult::kOfflineMessage =
    QStringLiteral("You're offline. Check your connection to polish your writing.");
const QString SuggestionFetchResult::kOfflineErrorCode = QStringLiteral("offline");

SuggestionFetchResult SuggestionFetchResult::success(QList<Suggestion> suggestions) {
  // The failure fields keep their empty defaults, and an absent failure kind is what marks a
  // success.
  SuggestionFetchResult result;
  result.suggestions = std::move(suggestions);
  return result;
}

SuggestionFetchResult SuggestionFetchResult::offline() {
  return failure(kOfflineMessage, true, kOfflineErrorCode, RewriteFailureKind::offline);
}

SuggestionFetchResult SuggestionFetchResult::failure(std::optional<QString> statusMessage, bool isRetryable,
                                                     std::optional<QString> errorCode, RewriteFailureKind kind) {
  // The suggestions stay empty, so a failure never carries candidates.
  SuggestionFetchResult result;
  result.statusMessage = std::move(statusMessage);
  result.isRetryable = isRetryable;
  result.errorCode = std::move(errorCode);
  result.failureKind = kind;
  return result;
}

}  // namespace zq
