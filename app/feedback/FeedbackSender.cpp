/*
 * Builds the feedback request body and posts it once to the backend's feedback endpoint from a
 * coroutine. makeRequest is pure and takes everything it needs as arguments; send adds the current
 * client metadata, awaits the reply and, on failure, writes one log line.
 */
#include "app/feedback/FeedbackSender.h"

#include "app/backend/BackendAPI.h"
#include "platform/foundation/LogLine.h"

namespace zq {

const QString FeedbackSender::kFailurePrefix = QStringLiteral("[ZQ-Mac][Feedback] Failed to send feedback: ");

FeedbackRequestDTO FeedbackSender::makeRequest(const ClientMetadata& metadata, FeedbackCategory category,
                                               const QString& message, const UsageEventReporter::Host& host) {
  FeedbackRequestDTO request;
  request.message = message;
  request.category = feedbackCategoryRawValue(category);
  request.properties.insert(QStringLiteral("source"), QString::fromLatin1(kSource));
  request.properties.insert(QStringLiteral("hostName"), host.name);
  // The bundle id property is left out, not sent empty, when the host has none; userId carries the
  // install id, not an account.
  if (host.bundleId) request.properties.insert(QStringLiteral("hostBundleId"), *host.bundleId);
  request.properties.insert(QStringLiteral("userId"), metadata.installId);
  request.client = BackendAPI::makeClientMetadataDTO(metadata, host.bundleId, host.name);
  return request;
}

QCoro::Task<void> FeedbackSender::send(BackendAPI& api, FeedbackCategory category, QString message,
                                       UsageEventReporter::Host host) {
  // The metadata is read from the preferences at send time, not when the form opened.
  const FeedbackRequestDTO request = makeRequest(ClientMetadata::current(api.preferences()), category, message, host);
  const BackendResult<FeedbackResponseDTO> result = co_await api.sendRequest<FeedbackResponseDTO>(
      QStringLiteral("feedback"), QStringLiteral("POST"), request.toJson(), BackendAPI::kFeedbackTimeout);
  // Only the error's description follows the prefix; the typed message never reaches the log, and
  // nothing is retried.
  if (!result) logLine(kFailurePrefix + result.error().description());
}

}  // namespace zq
