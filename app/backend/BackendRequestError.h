#pragma once

#include <QString>
#include <variant>

#include "app/backend/BackendAPIError.h"
#include "app/backend/DecodingError.h"
#include "app/backend/Expected.h"
#include "app/backend/TransportError.h"

namespace zq {

// Everything a backend request can fail with, each kind passed to the caller as it happened:
// no answer (transport), an answer that is not HTTP, a 2xx body that does not decode, or a
// failed status (BackendAPIError).
class BackendRequestError {
 public:
  struct BadServerResponse {
    bool operator==(const BadServerResponse&) const = default;
  };

  BackendRequestError(TransportError e) : detail_(std::move(e)) {}
  BackendRequestError(BadServerResponse e) : detail_(e) {}
  BackendRequestError(DecodingError e) : detail_(std::move(e)) {}
  BackendRequestError(BackendAPIError e) : detail_(std::move(e)) {}

  const TransportError* transport() const { return std::get_if<TransportError>(&detail_); }
  const DecodingError* decoding() const { return std::get_if<DecodingError>(&detail_); }
  const BackendAPIError* backend() const { return std::get_if<BackendAPIError>(&detail_); }
  bool isBadServerResponse() const { return std::holds_alternative<BadServerResponse>(detail_); }

  QString description() const;
  bool operator==(const BackendRequestError&) const = default;

 private:
  std::variant<TransportError, BadServerResponse, DecodingError, BackendAPIError> detail_;
};

template <typename T>
using BackendResult = Expected<T, BackendRequestError>;

}  // namespace zq
