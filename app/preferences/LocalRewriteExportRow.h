#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace zq {

// One user example as sent with a rewrite request. Absent optional fields are left out of the
// JSON object, never written as null.
struct LocalRewriteExportRow {
  QString appliedAt;
  std::optional<QString> hostAppId;
  std::optional<QString> writingTraits;
  QString originalText;
  QString rewrittenText;
  std::optional<bool> isLiked;

  QJsonObject toJson() const;
  // Absent when a required key is missing or a key holds the wrong type.
  static std::optional<LocalRewriteExportRow> fromJson(const QJsonObject& object);

  friend bool operator==(const LocalRewriteExportRow&, const LocalRewriteExportRow&) = default;
};

}  // namespace zq
