/*
 * Turns a captured selection into one rewrite request and its result. fetchSuggestions reads the
 * host application's name, the writing traits, the profession and the verbosity. It then waits for
 * the history store's recent rewrites, cuts the text around the selection, and waits again for the
 * backend's answer. A non-blank answer becomes a single suggestion; a blank one for a non-empty
 * selection, or a failed request, is logged and turned by mapFailure and mapBackendError into a
 * message, a retry flag, a code and a failure kind. The other statics are pure helpers that the
 * fetch calls in that order.
 */
#include "app/rewrite/NetworkAISuggestionsProvider.h"

#include <algorithm>
#include <coroutine>
#include <memory>

#include "app/backend/BackendAPI.h"
#include "app/preferences/DesiredWritingProfessionStore.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "app/preferences/LocalRewriteStore.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Preferences.h"
#include "platform/x11/Workspace.h"

namespace zq {
namespace {

// The first two are backend error codes compared with BackendAPIError::code; the last two are
// trait ids that verbosityFor looks for.
const QString kRateLimitedCode = QStringLiteral("rate_limited");
const QString kProviderTimeoutCode = QStringLiteral("provider_timeout");
const QString kConcise = QStringLiteral("concise");
const QString kDetailed = QStringLiteral("detailed");

// Waits for the history store's answer, which always comes later on the main queue.
struct UserExamplesAwaiter {
  LocalRewriteStore& history;
  std::optional<QString> hostAppId;
  QStringList traitIDs;
  int limit;
  // The answer goes through a shared pointer that the callback holds its own copy of, so the
  // string it fills stays alive however long the store keeps the callback; await_resume then moves
  // it out.
  std::shared_ptr<QString> json = std::make_shared<QString>();

  // Never ready, so the coroutine always suspends and only the store's callback resumes it.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    history.fetchRecentRewritesJSON(hostAppId, traitIDs, limit, [handle, out = json](QString answer) {
      *out = std::move(answer);
      // Resuming here runs the rest of the awaiting coroutine inside the store's callback, on the
      // queue that callback runs on.
      handle.resume();
    });
  }
  QString await_resume() { return std::move(*json); }
};

// Adds double quotes without escaping, so a logged message that contains a quote appears as it is.
QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Gives "nil" for an absent value, as failureDescription logs each optional field: a missing
// requestId logs as nil, and a retryAfterSeconds of 30 logs as 30.
QString orNil(const std::optional<QString>& text) { return text ? quoted(*text) : QStringLiteral("nil"); }

QString orNil(const std::optional<qint64>& number) { return number ? QString::number(*number) : QStringLiteral("nil"); }

// Transport failures and bad answers that say "the service could not be reached right now" while
// the machine itself is online: refused connection, unknown host, our own deadline, and a
// connection that closed without a proper HTTP answer.
bool isServiceUnreachable(const BackendRequestError& error) {
  // A malformed or missing HTTP answer counts as unreachable before any transport error is looked
  // at.
  if (error.isBadServerResponse()) return true;
  const TransportError* transport = error.transport();
  // An error with neither a bad answer nor a transport part is not unreachable here; mapFailure
  // has already dealt with backend errors before it asks.
  if (transport == nullptr) return false;
  // Any other network error code falls to the generic failure.
  switch (transport->code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::RemoteHostClosedError:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The prefix ends in a space, so the application name follows it directly on the same line.
const QString NetworkAISuggestionsProvider::kWritingContextPrefix =
    QStringLiteral("## Writing Context \n- Writing Platform: ");
const QString NetworkAISuggestionsProvider::kUnknownApplicationName = QStringLiteral("Unknown");
const QString NetworkAISuggestionsProvider::kRateLimitedMessage =
    QStringLiteral("Zenquill is receiving too many requests.");
const QString NetworkAISuggestionsProvider::kServiceUnavailableMessage =
    QStringLiteral("Zenquill service is temporarily unavailable. Please try again shortly.");
const QString NetworkAISuggestionsProvider::kGenericFailureMessage =
    QStringLiteral("Zenquill couldn't rewrite this text right now.");
const QString NetworkAISuggestionsProvider::kServiceUnavailableCode = QStringLiteral("service_unavailable");
const QString NetworkAISuggestionsProvider::kEmptyRewriteCode = QStringLiteral("empty_rewrite");

// Copies the Services value, but its references still bind the same stores, so each fetch sees
// their current state.
NetworkAISuggestionsProvider::NetworkAISuggestionsProvider(Services services) : services_(services) {}

QCoro::Task<SuggestionFetchResult> NetworkAISuggestionsProvider::fetchSuggestions(CapturedText captured,
                                                                                  std::optional<QString> hostAppId,
                                                                                  std::optional<QString> hostAppName) {
  // Every preference is read before the first wait.
  const QString appName = applicationName(hostAppName);
  // One read of the traits gives both the lines and the ids, so they always describe the same set.
  QStringList traitLines;
  QStringList traitIDs;
  for (const DesiredWritingTrait& trait : services_.traits.promptTraits()) {
    traitLines.append(trait.promptLine);
    traitIDs.append(trait.id);
  }
  // The saved profession id goes through the store's normalisation before it is sent; what happens
  // to an unknown or empty id is the store's rule.
  const QString professionID = services_.professions.normalizedProfessionID(
      services_.preferences.stringValue(DesiredWritingProfessionStore::kSelectedProfessionKey));
  // Derived from the same trait ids as the prompt lines.
  const Verbosity verbosity = verbosityFor(traitIDs);

  // First suspension point. Everything after it uses only the values read above and the capture,
  // so preference changes during the wait do not reach this request.
  QString examples = co_await fetchUserExamplesSection(services_.history, hostAppId, traitIDs, kUserExampleLimit);

  // The range is in UTF-16 units of fullText; parts of it that lie outside the text are clamped
  // there, not rejected.
  const ContextCut cut = cutContext(captured.fullText, captured.range);
  // The order must match RewriteV2Variables: context section, trait lines joined by a blank and a
  // line break, text before, the selection, text after, the examples JSON, the profession id.
  RewriteV2Variables variables{writingContextSection(appName),
                               traitLines.join(QStringLiteral(" \n")),
                               cut.precontext,
                               captured.selectedText,
                               cut.postcontext,
                               std::move(examples),
                               professionID};

  // Second suspension point; the result converts to true with a DTO, and otherwise its error()
  // holds the failure.
  const BackendResult<RewriteV2ResponseDTO> answer =
      co_await services_.backend.requestRewriteV2(std::move(variables), verbosity, hostAppId, appName);
  if (answer) {
    const QString& rewrite = answer->response.rewrite;
    // A blank rewrite of an empty selection still passes as a success, since applying it removes
    // nothing.
    if (rewrite.trimmed().isEmpty() && !captured.selectedText.isEmpty()) {
      // Applied, a blank answer would delete the person's text: it is a failed rewrite.
      printLine(QStringLiteral("[ZQ-Mac] \u274C Rewrite v2 answered an empty rewrite len=%1").arg(rewrite.size()));
      co_return SuggestionFetchResult::failure(kGenericFailureMessage, false, kEmptyRewriteCode,
                                               RewriteFailureKind::other);
    }
    // The success path always gives exactly one suggestion, carrying the trait ids that shaped the
    // request.
    co_return SuggestionFetchResult::success({Suggestion::make(rewrite, {}, 0, traitIDs)});
  }
  // Logged before mapping, so every failure, even one mapped to the generic result, leaves its
  // full description in the log.
  printLine(QStringLiteral("[ZQ-Mac] \u274C Rewrite v2 request failed: ") + failureDescription(answer.error()));
  co_return mapFailure(answer.error());
}

QString NetworkAISuggestionsProvider::applicationName(const std::optional<QString>& hostAppName) const {
  // A present but empty name is kept; only a missing one falls back.
  if (hostAppName) return *hostAppName;
  if (services_.workspace != nullptr) {
    const std::optional<platform::RunningApplication> front = services_.workspace->frontmostApplication();
    // A frontmost application with an empty localised name is treated as unknown.
    if (front && !front->localizedName.isEmpty()) return front->localizedName;
  }
  return kUnknownApplicationName;
}

QCoro::Task<QString> NetworkAISuggestionsProvider::fetchUserExamplesSection(LocalRewriteStore& history,
                                                                            std::optional<QString> hostAppId,
                                                                            QStringList writingTraitIDs, int limit) {
  // A named awaiter: g++ 12 destroys a temporary awaiter object of a co_await expression twice.
  UserExamplesAwaiter awaiter{history, std::move(hostAppId), std::move(writingTraitIDs), limit};
  co_return co_await awaiter;
}

QString NetworkAISuggestionsProvider::writingContextSection(const QString& applicationName) {
  return kWritingContextPrefix + applicationName;
}

Verbosity NetworkAISuggestionsProvider::verbosityFor(const QStringList& traitIDs) {
  // The ids must match exactly. If both "concise" and "detailed" are selected they cancel to
  // medium, and so does having neither.
  const bool concise = traitIDs.contains(kConcise);
  const bool detailed = traitIDs.contains(kDetailed);
  if (concise && !detailed) return Verbosity::low;
  if (detailed && !concise) return Verbosity::high;
  return Verbosity::medium;
}

NetworkAISuggestionsProvider::ContextCut NetworkAISuggestionsProvider::cutContext(const QString& fullText,
                                                                                  ax::Range range) {
  const qint64 length = fullText.size();
  // The start is clamped into [0, length], so a location of -3 becomes 0.
  const qint64 start = std::clamp<qint64>(range.location, 0, length);
  // The span cannot run past the end. For "Hello world" (11 units), location 6 and length 10 give
  // start 6, span clamp(10, 0, 5) = 5 and end 11, so the parts are "Hello " and "". Location 20
  // gives start 11 and span 0: the whole text before and nothing after.
  const qint64 span = std::clamp<qint64>(range.length, 0, length - start);
  const qint64 end = start + span;
  return ContextCut{fullText.first(start), fullText.sliced(end)};
}

SuggestionFetchResult NetworkAISuggestionsProvider::mapFailure(const BackendRequestError& error) {
  // Order matters. Offline is checked first, so an offline transport error is not reported as
  // unreachable or generic; then backend errors, then an unreachable service.
  if (BackendAPI::isOfflineError(error)) {
    printLine(QStringLiteral("[ZQ-Mac] \u26A0\uFE0F Offline detected during rewrite request."));
    return SuggestionFetchResult::offline();
  }
  // Backend errors never reach isServiceUnreachable, so a backend's own service_unavailable is
  // shaped by mapBackendError.
  if (const BackendAPIError* backend = error.backend()) return mapBackendError(*backend);
  if (isServiceUnreachable(error)) {
    return SuggestionFetchResult::failure(kServiceUnavailableMessage, true, kServiceUnavailableCode,
                                          RewriteFailureKind::serviceUnavailable);
  }
  // Anything else gets no message, no code and no retry, leaving the caller to choose what to
  // show.
  return SuggestionFetchResult::failure(std::nullopt, false, std::nullopt, RewriteFailureKind::other);
}

SuggestionFetchResult NetworkAISuggestionsProvider::mapBackendError(const BackendAPIError& error) {
  if (error.code == kRateLimitedCode) {
    QString message = kRateLimitedMessage;
    // A retryAfterSeconds of 30 appends " Try again in 30 seconds." to the rate-limit message.
    if (error.retryAfterSeconds) {
      message +=
          QStringLiteral(" Try again in ") + QString::number(*error.retryAfterSeconds) + QStringLiteral(" seconds.");
    }
    // Rate limiting is always marked retryable, whatever error.retryable says.
    return SuggestionFetchResult::failure(message, true, error.code, RewriteFailureKind::rateLimited);
  }
  // A provider timeout is shown as the service being unavailable, but it keeps its own code.
  if (error.code == kServiceUnavailableCode || error.code == kProviderTimeoutCode) {
    // Only an empty message is replaced; one of blanks is the service's to show.
    const QString message = error.message.isEmpty() ? kServiceUnavailableMessage : error.message;
    return SuggestionFetchResult::failure(message, true, error.code, RewriteFailureKind::serviceUnavailable);
  }
  // Generic message; retryability follows the backend's flag, and its code is passed on.
  return SuggestionFetchResult::failure(kGenericFailureMessage, error.retryable, error.code, RewriteFailureKind::other);
}

QString NetworkAISuggestionsProvider::failureDescription(const BackendRequestError& error) {
  const BackendAPIError* backend = error.backend();
  // Errors that are not from the backend are logged by their own description.
  if (backend == nullptr) return error.description();
  // For example: BackendAPIError(code: "rate_limited", message: "", statusCode: 429, retryable:
  // true, retryAfterSeconds: 30, requestId: nil).
  return QStringLiteral("BackendAPIError(code: ") + quoted(backend->code) + QStringLiteral(", message: ") +
         quoted(backend->message) + QStringLiteral(", statusCode: ") + QString::number(backend->statusCode) +
         QStringLiteral(", retryable: ") + (backend->retryable ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(", retryAfterSeconds: ") + orNil(backend->retryAfterSeconds) + QStringLiteral(", requestId: ") +
         orNil(backend->requestId) + QLatin1Char(')');
}

}  // namespace zq
