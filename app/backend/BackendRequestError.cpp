/*
 * Builds a readable message by testing the error's kinds in turn. A decoding failure gets a
 * prefix, and the last kind, a non-HTTP answer, gets fixed text.
 */
#include "app/backend/BackendRequestError.h"

namespace zq {

QString BackendRequestError::description() const {
  if (const auto* e = transport()) return e->description();
  if (const auto* e = decoding()) return QStringLiteral("The answer could not be read: ") + e->description();
  if (const auto* e = backend()) return e->description();
  return QStringLiteral("The server's answer was not an HTTP response.");
}

}  // namespace zq
