/*
 * Copies a failed reply's error code and text, plus the caller's path flag.
 */
#include "app/backend/TransportError.h"

namespace zq {

TransportError TransportError::fromReply(const QNetworkReply& reply, bool networkPathOnline) {
  return TransportError{reply.error(), reply.errorString(), networkPathOnline};
}

}  // namespace zq
