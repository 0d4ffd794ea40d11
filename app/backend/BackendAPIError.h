#pragma once

#include <QString>
#include <optional>

namespace zq {

// The backend answered with a status outside 200-299. `code` is one of the client's own
// "rate_limited", "service_unavailable", "request_failed", or the service's code as sent.
// Callers that show text to people map `code` to their own words.
struct BackendAPIError {
  QString code;
  QString message;
  int statusCode = 0;
  bool retryable = false;
  std::optional<qint64> retryAfterSeconds;
  std::optional<QString> requestId;

  QString description() const { return message; }
  bool operator==(const BackendAPIError&) const = default;
};

}  // namespace zq
