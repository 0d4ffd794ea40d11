/*
 * Implements the backend client, with every request going through perform. perform builds
 * <base>/api/<path>, logs the body with the person's text withheld, and sends it on a
 * QNetworkAccessManager created on first use. It also enforces a Scheduler time-out and sorts the
 * outcome into a transport error or a status-and-body Answer. requestRewriteV2 and
 * fetchProfessions wrap perform, directly or through sendRequest, and decode the Answer;
 * decodeAnswer turns statuses outside 200-299 into a BackendAPIError through errorFromResponse.
 * Each perform also updates the monitor's recent-offline flag, judging transport failures with
 * isOfflineError. redact and nonTextKeys decide which JSON strings log lines may show.
 */
#include "app/backend/BackendAPI.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTextBoundaryFinder>

#include "app/backend/BackendEnvironment.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/TextMetrics.h"

namespace zq {
namespace {

// Members whose string values describe the request, not the person's writing: these are the only
// strings the body log lines print. Everything else (selection, context, examples, rewrites,
// feedback text) prints as its size.
const QSet<QString>& nonTextKeys() {
  // Built once, on first use. Keys match at any depth, so an "id" inside an object nested in an
  // array still prints in full.
  static const QSet<QString> keys{
      QStringLiteral("version"),     QStringLiteral("engine"),       QStringLiteral("verbosity"),
      QStringLiteral("category"),    QStringLiteral("professionid"), QStringLiteral("installId"),
      QStringLiteral("appVersion"),  QStringLiteral("macOSVersion"), QStringLiteral("platform"),
      QStringLiteral("buildNumber"), QStringLiteral("bundleId"),     QStringLiteral("bundleName"),
      QStringLiteral("source"),      QStringLiteral("hostBundleId"), QStringLiteral("hostName"),
      QStringLiteral("userId"),      QStringLiteral("status"),       QStringLiteral("eventId"),
      QStringLiteral("event"),       QStringLiteral("queuedAt"),     QStringLiteral("default"),
      QStringLiteral("id"),          QStringLiteral("label"),        QStringLiteral("code"),
      QStringLiteral("request_id")};
  return keys;
}

QString withheld(const QString& text) { return QStringLiteral("<%1 chars>").arg(graphemeCount(text)); }

// A string keeps its text only when its parent key allowed it. For example,
// {"version":"2","text":"hi"} logs as {"version":"2","text":"<2 chars>"}. Array items never keep
// their strings, so a list under "category" still prints as sizes.
QJsonValue redact(const QJsonValue& value, bool keepStrings) {
  if (value.isString()) return keepStrings ? value : QJsonValue(withheld(value.toString()));
  if (value.isArray()) {
    QJsonArray out;
    for (const QJsonValue& item : value.toArray()) out.append(redact(item, false));
    return out;
  }
  if (value.isObject()) {
    QJsonObject out;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
      out.insert(it.key(), redact(it.value(), nonTextKeys().contains(it.key())));
    }
    return out;
  }
  return value;  // numbers, booleans, null
}

constexpr int kNotModified = 304;

}  // namespace

BackendAPI::BackendAPI(platform::Scheduler& scheduler, platform::Preferences& preferences,
                       NetworkStatusMonitor* monitor)
    : scheduler_(scheduler), preferences_(preferences), monitor_(monitor) {}

BackendAPI::~BackendAPI() = default;

// The lambda runs once, under C++ static-initialisation rules. No monitor is passed here, so this
// instance falls back to the shared NetworkStatusMonitor.
BackendAPI& BackendAPI::shared() {
  static BackendAPI* instance = [] {
    platform::Platform& p = platform::Platform::current();
    return new BackendAPI(*p.scheduler, *p.preferences);
  }();
  return *instance;
}

QNetworkAccessManager& BackendAPI::network() {
  // Created on the first call, so an instance that never sends a request holds no manager.
  if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
  return *network_;
}

NetworkStatusMonitor& BackendAPI::monitor() const {
  return monitor_ != nullptr ? *monitor_ : NetworkStatusMonitor::shared();
}

// The same single-slash rule as for activity posts: a base path of "/svc" or "/svc/" with path
// "rewrite" both give "/svc/api/rewrite".
QUrl BackendAPI::requestURL(const QString& path, const platform::Preferences& preferences) {
  QUrl url = BackendEnvironment::baseURL(preferences);
  QString basePath = url.path();
  if (!basePath.endsWith(QLatin1Char('/'))) basePath += QLatin1Char('/');
  url.setPath(basePath + QStringLiteral("api/") + path);
  return url;
}

void BackendAPI::reportRecentOfflineError(bool hasError) {
  NetworkStatusMonitor* explicitMonitor = monitor_;
  // Captures the monitor pointer rather than this. Without an explicit monitor, the shared one is
  // looked up when the task runs, on a later turn.
  scheduler_.async([explicitMonitor, hasError]() {
    NetworkStatusMonitor& target = explicitMonitor != nullptr ? *explicitMonitor : NetworkStatusMonitor::shared();
    target.setHasRecentOfflineError(hasError);
  });
}

// Returns any HTTP status unread as an Answer; the callers decide what 2xx, 304 or an error status
// means.
QCoro::Task<Expected<BackendAPI::Answer, BackendRequestError>> BackendAPI::perform(QString path, QByteArray method,
                                                                                   std::optional<QByteArray> body,
                                                                                   platform::Millis timeout,
                                                                                   QByteArray ifNoneMatch) {
  QNetworkRequest request(requestURL(path, preferences_));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  // An empty tag sends no header.
  if (!ifNoneMatch.isEmpty()) request.setRawHeader(QByteArrayLiteral("If-None-Match"), ifNoneMatch);

  // The rewrite request logs itself; the others log their body here, with the person's text withheld.
  if (body && path != QLatin1String("rewrite")) {
    // A body that fails to parse logs only its byte count, e.g. "<42 bytes>".
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(*body, &parseError);
    const QString text =
        parseError.error == QJsonParseError::NoError
            ? redactedLogText(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()))
            : QStringLiteral("<%1 bytes>").arg(body->size());
    printLine(QStringLiteral("➡️ Frontend request JSON (") + path + QStringLiteral("):\n") + text);
  }

  // sendCustomRequest takes the verb as given for every method; without a body, no payload is
  // attached.
  QNetworkReply* reply =
      body ? network().sendCustomRequest(request, method, *body) : network().sendCustomRequest(request, method);
  // The custom deleter calls deleteLater when the coroutine finishes, on every path including the
  // early co_returns below.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });

  // The time-out runs on the Scheduler so it can be driven on virtual time.
  auto timedOut = std::make_shared<bool>(false);
  QPointer<QNetworkReply> weakReply(reply);
  // The shared flag marks the scheduler's own abort, so that the abort can be reported as a
  // time-out rather than a cancellation.
  platform::WorkItemRef deadline = scheduler_.after(timeout, [weakReply, timedOut]() {
    if (weakReply && weakReply->isRunning()) {
      *timedOut = true;
      weakReply->abort();
    }
  });
  // A reply that is no longer running is read at once instead of awaited.
  if (reply->isRunning()) co_await reply;
  deadline->cancel();

  const QNetworkReply::NetworkError error = reply->error();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Network-layer (1-99) and proxy (101-199) errors, and a cancelled transfer, mean no usable
  // answer; content, protocol and server errors (201-499) come with a status we read below.
  const bool transportFailure = *timedOut || error == QNetworkReply::OperationCanceledError ||
                                (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
                                (error != QNetworkReply::NoError && !status.isValid());
  // E.g. a 404 with ContentNotFoundError and a status goes on as an Answer. A refused connection,
  // which is numbered below ContentAccessDenied, or any error without a status becomes a
  // TransportError.
  if (transportFailure) {
    // The path state is captured at the moment of failure, so isOfflineError can count any failure
    // during an outage as offline.
    TransportError failure = TransportError::fromReply(*reply, monitor().isPathOnline());
    // The abort shows up as OperationCanceledError; the code and message are rewritten so it is
    // classified and logged as a time-out.
    if (*timedOut) {
      failure.code = QNetworkReply::TimeoutError;
      failure.message = QStringLiteral("The request timed out.");
    }
    // Only offline failures set the flag; other transport failures leave it as it was.
    if (isOfflineError(failure)) reportRecentOfflineError(true);
    co_return Unexpected{BackendRequestError(std::move(failure))};
  }

  // Clears the flag for any reply that passed the transport check, including the status-less case
  // just below.
  reportRecentOfflineError(false);
  if (!status.isValid()) co_return Unexpected{BackendRequestError(BackendRequestError::BadServerResponse{})};
  co_return Answer{status.toInt(), reply->readAll()};
}

QCoro::Task<BackendResult<RewriteV2ResponseDTO>> BackendAPI::requestRewriteV2(RewriteV2Variables variables,
                                                                              Verbosity verbosity,
                                                                              std::optional<QString> hostBundleId,
                                                                              std::optional<QString> hostName) {
  RewriteV2RequestDTO request;
  request.client = makeClientMetadataDTO(ClientMetadata::current(preferences_), hostBundleId, hostName);
  request.prompt.variables = std::move(variables);
  request.text.verbosity = verbosity;

  // The examples are the person's own earlier rewrites: their size is logged, never their text.
  printLine(QStringLiteral("➡️ Frontend /api/rewrite v2: userexamplesection chars=") +
            QString::number(graphemeCount(request.prompt.variables.userexamplesection)) +
            QStringLiteral(" preview=<withheld>"));
  const QJsonObject body = request.toJson();
  // The length limit is measured on the unredacted pretty text, while the printed text is
  // redacted. So a long selection suppresses the whole body even though its redacted form would be
  // short.
  if (const std::optional<QString> pretty = prettyEncodedJSON(body)) {
    const qsizetype count = graphemeCount(*pretty);
    if (count > kRewriteLogCharacterLimit) {
      printLine(QStringLiteral("➡️ Frontend /api/rewrite v2 JSON: (omitted, ") + QString::number(count) +
                QStringLiteral(" chars)"));
    } else {
      printLine(QStringLiteral("➡️ Frontend /api/rewrite v2 JSON:\n") + redactedLogText(body));
    }
  }

  BackendResult<RewriteV2ResponseDTO> result = co_await sendRequest<RewriteV2ResponseDTO>(
      QStringLiteral("rewrite"), QStringLiteral("POST"), body, kRewriteTimeout);
  // Only a successful answer is logged, and it is redacted; errors are not logged here.
  if (result) printLine(QStringLiteral("⬅️ Frontend /api/rewrite v2 JSON:\n") + redactedLogText(result->toJson()));
  co_return result;
}

QCoro::Task<BackendResult<ProfessionsResponseDTO>> BackendAPI::fetchProfessions(std::optional<QString> cachedVersion) {
  // An absent or empty cached version sends no If-None-Match, so the full list is requested.
  const QByteArray ifNoneMatch = cachedVersion && !cachedVersion->isEmpty() ? cachedVersion->toUtf8() : QByteArray();
  Expected<Answer, BackendRequestError> answer = co_await perform(
      QStringLiteral("professions"), QByteArrayLiteral("GET"), std::nullopt, kProfessionsTimeout, ifNoneMatch);
  if (!answer) co_return Unexpected{answer.error()};
  // Checked before decodeAnswer, which would treat 304 as an error status because it lies outside
  // 200-299.
  if (answer->statusCode == kNotModified) {
    ProfessionsResponseDTO unchanged;
    unchanged.version = cachedVersion;
    unchanged.notModified = true;
    co_return unchanged;
  }
  co_return decodeAnswer<ProfessionsResponseDTO>(answer.value());
}

ClientMetadataDTO BackendAPI::makeClientMetadataDTO(const ClientMetadata& metadata,
                                                    const std::optional<QString>& hostBundleId,
                                                    const std::optional<QString>& hostName) {
  ClientMetadataDTO dto;
  dto.installId = metadata.installId;
  // E.g. version 2.3 with build 41 gives "2.3 (41)"; the build number is also sent on its own in
  // buildNumber.
  dto.appVersion = metadata.appVersion + QStringLiteral(" (") + metadata.buildNumber + QStringLiteral(")");
  dto.macOSVersion = metadata.macOSVersion;
  dto.platform = metadata.platform;
  dto.buildNumber = metadata.buildNumber;
  dto.bundleId = hostBundleId.value_or(metadata.bundleId);
  dto.bundleName = hostName.value_or(metadata.bundleName);
  return dto;
}

ClientMetadataDTO BackendAPI::makeClientMetadataDTO(const std::optional<QString>& hostBundleId,
                                                    const std::optional<QString>& hostName) {
  return makeClientMetadataDTO(ClientMetadata::current(), hostBundleId, hostName);
}

// Matching ignores case, and the words are checked first. "Rate limit exceeded" with status 503
// gives rate_limited, and so does a 429 with any text. Here any status from 500 up counts, with no
// upper bound.
QString BackendAPI::classifyErrorCode(const QString& message, int statusCode) {
  const QString lower = message.toLower();
  if (lower.contains(QLatin1String("rate limit")) || lower.contains(QLatin1String("too many requests")) ||
      statusCode == 429) {
    return QStringLiteral("rate_limited");
  }
  if (lower.contains(QLatin1String("provider failure")) || lower.contains(QLatin1String("service unavailable")) ||
      statusCode >= 500) {
    return QStringLiteral("service_unavailable");
  }
  return QStringLiteral("request_failed");
}

// Three envelope shapes are tried in order: a structured error detail, a bare error string, or
// nothing that decodes.
BackendAPIError BackendAPI::errorFromResponse(int statusCode, const QByteArray& body) {
  const auto statusRule = [statusCode]() {
    if (statusCode == 429) return QStringLiteral("rate_limited");
    if (statusCode >= 500 && statusCode <= 599) return QStringLiteral("service_unavailable");
    return QStringLiteral("request_failed");
  };
  // E.g. 503 defaults to retryable and 404 does not; only a detail block can override this.
  const bool defaultRetryable = statusCode == 429 || statusCode > 499;

  BackendAPIError error;
  error.statusCode = statusCode;
  error.retryable = defaultRetryable;
  const Decoded<APIErrorEnvelopeDTO> envelope = decodeJson<APIErrorEnvelopeDTO>(body);
  if (envelope && envelope->errorDetail) {
    const APIErrorDetailDTO& detail = *envelope->errorDetail;
    // Each missing detail field falls back on its own: a missing code uses the status rule, and a
    // missing retryable flag keeps the status default.
    error.code = detail.code.value_or(statusRule());
    error.message = detail.message.value_or(QStringLiteral("Backend request failed."));
    error.retryable = detail.retryable.value_or(defaultRetryable);
    error.retryAfterSeconds = detail.retryAfterSeconds;
    error.requestId = detail.requestId;
  } else if (envelope && envelope->errorString) {
    // A bare string is classified by its words before the status; retryable keeps the status
    // default.
    error.code = classifyErrorCode(*envelope->errorString, statusCode);
    error.message = *envelope->errorString;
  } else {
    // E.g. an HTML 502 page does not decode, so it gives service_unavailable and "Backend request
    // failed with status 502.".
    error.code = statusRule();
    error.message = QStringLiteral("Backend request failed with status %1.").arg(statusCode);
  }
  return error;
}

bool BackendAPI::isOfflineError(const BackendRequestError& error) {
  const TransportError* transport = error.transport();
  // Answers, decode errors and BackendAPIError carry no TransportError, so they never count as
  // offline.
  return transport != nullptr && isOfflineError(*transport);
}

// "This machine has no network" on Linux, for a failure that got no answer:
// - the network path was down (NetworkStatusMonitor::isPathOnline false) when the request failed,
//   whatever the error was; or
// - Qt reported the network itself gone: NetworkSessionFailedError or TemporaryNetworkFailureError
//   ("network session failed", the connection dropped with the network), or the socket's
//   "Network unreachable" (ENETUNREACH, which Qt passes on as UnknownNetworkError with that text).
// With a live path, time-outs, refused connections, unknown hosts, TLS and proxy failures are
// not offline errors; answers (bad ones included), decoding errors and BackendAPIError never are.
bool BackendAPI::isOfflineError(const TransportError& error) {
  if (!error.networkPathOnline) return true;
  switch (error.code) {
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
      return true;
    case QNetworkReply::UnknownNetworkError:
      return error.message.contains(QLatin1String("Network unreachable"), Qt::CaseInsensitive);
    default:
      return false;
  }
}

std::optional<QString> BackendAPI::prettyPrintedJSON(const QByteArray& bytes) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  // Any parse error gives nullopt rather than partial text.
  if (parseError.error != QJsonParseError::NoError) return std::nullopt;
  // trimmed() drops the newline that ends Qt's Indented output.
  return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}

std::optional<QString> BackendAPI::prettyEncodedJSON(const QJsonObject& record) {
  // QJsonObject keeps its keys sorted, so the indented text is sorted as well.
  return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Indented)).trimmed();
}

QString BackendAPI::redactedLogText(const QJsonValue& value) {
  const QJsonValue redacted = redact(value, false);
  if (redacted.isObject()) {
    return QString::fromUtf8(QJsonDocument(redacted.toObject()).toJson(QJsonDocument::Indented)).trimmed();
  }
  if (redacted.isArray()) {
    return QString::fromUtf8(QJsonDocument(redacted.toArray()).toJson(QJsonDocument::Indented)).trimmed();
  }
  // A top-level string is redacted with keepStrings false, so it always prints as its size, e.g.
  // "<5 chars>"; numbers and booleans print as plain text.
  return redacted.toVariant().toString();
}

}  // namespace zq
