#pragma once

#include <QNetworkReply>
#include <QString>

namespace zq {

// A request that got no answer from the server: the network layer's error, unchanged, plus
// whether the machine had a network path when it failed (which decides whether it counts as
// "offline", see BackendAPI::isOfflineError).
struct TransportError {
  QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
  QString message;
  bool networkPathOnline = true;

  QString description() const { return message; }
  bool operator==(const TransportError&) const = default;

  // The error of a finished reply (which must have failed without an answer).
  static TransportError fromReply(const QNetworkReply& reply, bool networkPathOnline);
};

}  // namespace zq
