/*
 * Builds a suggestion with a fresh random id, so no two made candidates compare equal.
 */
#include "app/rewrite/Suggestion.h"

namespace zq {

Suggestion Suggestion::make(QString text, Rankings rankings, qint64 total, QStringList traitIDs) {
  return Suggestion{QUuid::createUuid(), std::move(text), rankings, total, std::move(traitIDs)};
}

}  // namespace zq
