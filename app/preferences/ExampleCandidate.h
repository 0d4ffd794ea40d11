#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zq {

// One history row read while choosing user examples; the texts are exactly as stored.
struct ExampleCandidate {
  int64_t id = 0;
  QString appliedAt;  // stored ISO-8601 text, not parsed
  std::optional<QString> hostAppId;
  std::optional<QString> writingTraits;  // stored comma-separated trait identifiers
  QString originalText;
  QString rewrittenText;
  bool isLiked = false;
};

}  // namespace zq
