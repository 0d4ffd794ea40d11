#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zq {

// One listed row of the rewrite history.
struct LocalRewriteEntry {
  int64_t id = 0;
  // A stored value that does not parse lists as the time of the listing.
  QDateTime appliedAt;
  std::optional<QString> hostAppId;
  QString userId;
  QString originalText;
  QString rewrittenText;
  std::optional<QString> entryPoint;
  std::optional<QString> captureSource;
  // Absent when the column is NULL; an empty list when the column holds empty text.
  std::optional<QStringList> writingTraitIDs;
  bool isLiked = false;

  friend bool operator==(const LocalRewriteEntry&, const LocalRewriteEntry&) = default;
};

}  // namespace zq
