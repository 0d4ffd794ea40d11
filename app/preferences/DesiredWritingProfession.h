#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace zq {

// One professional writing style the rewrite service knows ("general", "legal", ...). `id` is the
// persisted and wire form.
struct DesiredWritingProfession {
  QString id;
  QString label;
  std::optional<QString> description;

  bool operator==(const DesiredWritingProfession&) const = default;

  // {"id", "label", "description"}; an absent description is left out.
  QJsonObject toJson() const;
  static QByteArray encodeList(const std::vector<DesiredWritingProfession>& professions);
  // A JSON array of such objects, all or nothing: "id" and "label" must be strings, "description"
  // a string when present (null reads as absent). On failure *error gets a readable description.
  static std::optional<std::vector<DesiredWritingProfession>> decodeList(const QByteArray& json, QString* error);
};

}  // namespace zq
