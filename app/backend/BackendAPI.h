#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "app/backend/ActivityTelemetryDispatcher.h"
#include "app/backend/BackendAPIError.h"
#include "app/backend/BackendRequestError.h"
#include "app/backend/BackendWireTypes.h"
#include "app/backend/ClientMetadata.h"
#include "platform/foundation/Scheduler.h"

class QNetworkAccessManager;

namespace zq {

namespace platform {
class Preferences;
}
class NetworkStatusMonitor;

// The one client of the backend service: JSON over HTTP below "<base URL>/api/". Every operation
// starts and resumes on the main thread; failures come back as values (BackendRequestError), never
// as exceptions. Each request keeps the network monitor's recent-offline flag current: an offline
// transport failure sets it, any answer from the server clears it.
class BackendAPI {
 public:
  static constexpr platform::Millis kRewriteTimeout{30'000};
  static constexpr platform::Millis kProfessionsTimeout{30'000};
  static constexpr platform::Millis kFeedbackTimeout{10'000};
  static constexpr platform::Millis kActivityTimeout{8'000};
  // Above this many characters the rewrite request's log line gives only its size.
  static constexpr qsizetype kRewriteLogCharacterLimit = 12'000;
  static constexpr const char* kLocalTelemetryReportingKey = "zq.localTelemetryReportingEnabled";

  // The ports must outlive the instance. Without a monitor, the shared NetworkStatusMonitor is used.
  BackendAPI(platform::Scheduler& scheduler, platform::Preferences& preferences,
             NetworkStatusMonitor* monitor = nullptr);
  ~BackendAPI();
  BackendAPI(const BackendAPI&) = delete;
  BackendAPI& operator=(const BackendAPI&) = delete;

  // Made on first use from Platform::current(); never released. Main thread only.
  static BackendAPI& shared();

  // The HTTP client of this instance (tests set NoProxy on it for loopback servers).
  QNetworkAccessManager& network();
  // <base URL of the environment in force>/api/<path>
  static QUrl requestURL(const QString& path, const platform::Preferences& preferences);

  // The generic request: `body` is an encoded record (absent: no body). 2xx answers decode as
  // Response; other statuses become a BackendAPIError.
  template <typename Response>
  QCoro::Task<BackendResult<Response>> sendRequest(QString path, QString method, std::optional<QJsonObject> body,
                                                   platform::Millis timeout);

  QCoro::Task<BackendResult<RewriteV2ResponseDTO>> requestRewriteV2(RewriteV2Variables variables, Verbosity verbosity,
                                                                    std::optional<QString> hostBundleId,
                                                                    std::optional<QString> hostName);
  // With a non-empty cachedVersion, sends it as "If-None-Match"; a 304 answer gives a made-up
  // record: that version, no default, no professions, notModified true.
  QCoro::Task<BackendResult<ProfessionsResponseDTO>> fetchProfessions(std::optional<QString> cachedVersion);

  // The client block of a request. Only an absent host falls back to this application; an empty
  // string is used as given.
  static ClientMetadataDTO makeClientMetadataDTO(const ClientMetadata& metadata,
                                                 const std::optional<QString>& hostBundleId,
                                                 const std::optional<QString>& hostName);
  // With ClientMetadata::current() of the installed Platform.
  static ClientMetadataDTO makeClientMetadataDTO(const std::optional<QString>& hostBundleId,
                                                 const std::optional<QString>& hostName);

  // The error code for a service message and a status; message words win over the status.
  static QString classifyErrorCode(const QString& message, int statusCode);
  // The BackendAPIError for an answer whose status is outside 200-299.
  static BackendAPIError errorFromResponse(int statusCode, const QByteArray& body);

  // Whether a failure means "this machine has no network". Only transport failures can; see the
  // rule at TransportError's overload in BackendAPI.cpp.
  static bool isOfflineError(const BackendRequestError& error);
  static bool isOfflineError(const TransportError& error);

  // Pretty JSON text of some bytes (absent when they are not JSON), and of a record (sorted keys).
  static std::optional<QString> prettyPrintedJSON(const QByteArray& bytes);
  static std::optional<QString> prettyEncodedJSON(const QJsonObject& record);
  // The pretty text of a JSON value with the person's text withheld: strings print as their size
  // ("<12 chars>") unless their key names a non-text member (version, client block, category...).
  static QString redactedLogText(const QJsonValue& value);

  // Hands the recent-offline verdict to the network monitor, as a separate main-thread task.
  void reportRecentOfflineError(bool hasError);

  // Usage events; defined with the usage-event dispatcher (BackendAPITelemetry.cpp).
  void trackEvent(const QString& event, const QMap<QString, QString>& properties = {},
                  const std::optional<QString>& hostBundleId = std::nullopt,
                  const std::optional<QString>& hostName = std::nullopt);
  bool isTelemetryEnabled() const;
  void setLocalTelemetryReportingEnabled(bool enabled, const std::optional<QString>& hostBundleId = std::nullopt,
                                         const std::optional<QString>& hostName = std::nullopt);
  // The usage-event queue, made on first use; the quit hand-shake awaits its flush().
  ActivityTelemetryDispatcher& activityTelemetry();

  platform::Scheduler& scheduler() const { return scheduler_; }
  platform::Preferences& preferences() const { return preferences_; }

 private:
  struct Answer {
    int statusCode = 0;
    QByteArray body;
  };
  // Sends one request and waits for its answer; a transport failure or a non-HTTP answer comes
  // back as the error, any status as an Answer. Updates the recent-offline flag.
  QCoro::Task<Expected<Answer, BackendRequestError>> perform(QString path, QByteArray method,
                                                             std::optional<QByteArray> body, platform::Millis timeout,
                                                             QByteArray ifNoneMatch);
  NetworkStatusMonitor& monitor() const;

  template <typename Response>
  static BackendResult<Response> decodeAnswer(const Answer& answer);

  platform::Scheduler& scheduler_;
  platform::Preferences& preferences_;
  NetworkStatusMonitor* monitor_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::unique_ptr<ActivityTelemetryDispatcher> activityTelemetry_;  // after network_: goes first
};

template <typename Response>
BackendResult<Response> BackendAPI::decodeAnswer(const Answer& answer) {
  if (answer.statusCode < 200 || answer.statusCode > 299) {
    return Unexpected{errorFromResponse(answer.statusCode, answer.body)};
  }
  Decoded<Response> decoded = decodeJson<Response>(answer.body);
  if (!decoded) return Unexpected{decoded.error()};
  return std::move(decoded).value();
}

template <typename Response>
QCoro::Task<BackendResult<Response>> BackendAPI::sendRequest(QString path, QString method,
                                                             std::optional<QJsonObject> body,
                                                             platform::Millis timeout) {
  std::optional<QByteArray> bytes;
  if (body) bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
  Expected<Answer, BackendRequestError> answer = co_await perform(path, method.toLatin1(), bytes, timeout, {});
  if (!answer) co_return Unexpected{answer.error()};
  co_return decodeAnswer<Response>(answer.value());
}

}  // namespace zq
