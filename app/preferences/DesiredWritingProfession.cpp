/*
 * Turns professions into compact JSON and back. toJson builds one object, encodeList wraps those
 * objects in an array, and decodeList reads such an array through StrictJsonReader, keeping every
 * entry or none.
 */
#include "app/preferences/DesiredWritingProfession.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "app/backend/StrictJsonReader.h"

namespace zq {

QJsonObject DesiredWritingProfession::toJson() const {
  QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
  // An absent description is left out of the object rather than written as null.
  if (description) o.insert(QStringLiteral("description"), *description);
  return o;
}

QByteArray DesiredWritingProfession::encodeList(const std::vector<DesiredWritingProfession>& professions) {
  QJsonArray array;
  for (const DesiredWritingProfession& profession : professions) array.append(profession.toJson());
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<std::vector<DesiredWritingProfession>> DesiredWritingProfession::decodeList(const QByteArray& json,
                                                                                          QString* error) {
  const Decoded<std::vector<DesiredWritingProfession>> decoded =
      StrictJsonReader::decodeRecordArray<std::vector<DesiredWritingProfession>>(json, [](StrictJsonReader& element) {
        DesiredWritingProfession profession;
        profession.id = element.string(QStringLiteral("id"));
        profession.label = element.string(QStringLiteral("label"));
        profession.description = element.optionalString(QStringLiteral("description"));
        return profession;
      });
  // On any decoding error the whole list is dropped: the caller gets std::nullopt and, if it
  // passed a non-null pointer, the error text.
  if (!decoded) {
    if (error != nullptr) *error = decoded.error().description();
    return std::nullopt;
  }
  return decoded.value();
}

}  // namespace zq
