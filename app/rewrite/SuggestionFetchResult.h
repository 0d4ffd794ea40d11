#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app/review/RewriteFailureKind.h"
#include "app/rewrite/Suggestion.h"

namespace zq {

// The outcome of one rewrite request: suggestions, or what to tell the person instead. A success
// has suggestions and no failure fields; every failure has no suggestions.
struct SuggestionFetchResult {
  static const QString kOfflineMessage;    // "You're offline. Check your connection to polish your writing."
  static const QString kOfflineErrorCode;  // "offline"

  QList<Suggestion> suggestions;
  std::optional<QString> statusMessage;
  bool isRetryable = false;
  std::optional<QString> errorCode;
  std::optional<RewriteFailureKind> failureKind;

  bool operator==(const SuggestionFetchResult&) const = default;

  static SuggestionFetchResult success(QList<Suggestion> suggestions);
  // The one offline record: for a request that failed for lack of network, and for one that was
  // never sent because the machine was already offline.
  static SuggestionFetchResult offline();
  static SuggestionFetchResult failure(std::optional<QString> statusMessage, bool isRetryable,
                                       std::optional<QString> errorCode, RewriteFailureKind kind);
};

}  // namespace zq
