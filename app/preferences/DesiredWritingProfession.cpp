#include "app/preferences/DesiredWritingProfession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace zq {
namespace {

std::nullopt_t fail(QString* error, const QString& description) {
  if (error != nullptr) *error = description;
  return std::nullopt;
}

}  // namespace

QJsonObject DesiredWritingProfession::toJson() const {
  QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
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
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return fail(error,
                QStringLiteral("not valid JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
  }
  if (!document.isArray()) return fail(error, QStringLiteral("the catalogue is not a JSON array"));
  const QJsonArray array = document.array();
  std::vector<DesiredWritingProfession> professions;
  professions.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    const QString where = QStringLiteral("element %1: ").arg(i);
    if (!array.at(i).isObject()) return fail(error, where + QStringLiteral("not a JSON object"));
    const QJsonObject o = array.at(i).toObject();
    DesiredWritingProfession profession;
    for (const auto& [key, out] :
         {std::pair{QStringLiteral("id"), &profession.id}, std::pair{QStringLiteral("label"), &profession.label}}) {
      const QJsonValue v = o.value(key);
      if (v.isUndefined()) return fail(error, where + QStringLiteral("missing key \"%1\"").arg(key));
      if (!v.isString()) return fail(error, where + QStringLiteral("key \"%1\" is not a string").arg(key));
      *out = v.toString();
    }
    const QJsonValue description = o.value(QStringLiteral("description"));
    if (!description.isUndefined() && !description.isNull()) {
      if (!description.isString()) return fail(error, where + QStringLiteral("key \"description\" is not a string"));
      profession.description = description.toString();
    }
    professions.push_back(std::move(profession));
  }
  return professions;
}

}  // namespace zq
