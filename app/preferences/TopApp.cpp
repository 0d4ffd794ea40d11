#include "app/preferences/TopApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>

namespace zq {
namespace {

QString elementPrefix(qsizetype index) { return QStringLiteral("element %1: ").arg(index); }

bool fail(QString* error, const QString& description) {
  if (error != nullptr) *error = description;
  return false;
}

bool requiredString(const QJsonObject& o, const QString& key, qsizetype index, QString* out, QString* error) {
  const QJsonValue v = o.value(key);
  if (v.isUndefined()) return fail(error, elementPrefix(index) + QStringLiteral("missing key \"%1\"").arg(key));
  if (v.isNull()) return fail(error, elementPrefix(index) + QStringLiteral("key \"%1\" is null").arg(key));
  if (!v.isString()) return fail(error, elementPrefix(index) + QStringLiteral("key \"%1\" is not a string").arg(key));
  *out = v.toString();
  return true;
}

bool requiredStringList(const QJsonObject& o, const QString& key, qsizetype index, QStringList* out, QString* error) {
  const QJsonValue v = o.value(key);
  if (v.isUndefined()) return fail(error, elementPrefix(index) + QStringLiteral("missing key \"%1\"").arg(key));
  if (v.isNull()) return fail(error, elementPrefix(index) + QStringLiteral("key \"%1\" is null").arg(key));
  if (!v.isArray()) return fail(error, elementPrefix(index) + QStringLiteral("key \"%1\" is not an array").arg(key));
  const QJsonArray array = v.toArray();
  QStringList list;
  list.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    if (!array.at(i).isString()) {
      return fail(error, elementPrefix(index) + QStringLiteral("key \"%1\" item %2 is not a string").arg(key).arg(i));
    }
    list.append(array.at(i).toString());
  }
  *out = list;
  return true;
}

// Integers are whole JSON numbers inside the signed 64-bit range; a fraction is a type mismatch.
bool optionalInteger(const QJsonObject& o, const QString& key, qsizetype index, std::optional<qint64>* out,
                     QString* error) {
  const QJsonValue v = o.value(key);
  if (v.isUndefined() || v.isNull()) {
    *out = std::nullopt;
    return true;
  }
  constexpr double kLimit = 9223372036854775807.0;
  const double d = v.toDouble();
  if (!v.isDouble() || !std::isfinite(d) || std::trunc(d) != d || d < -kLimit || d >= kLimit) {
    return fail(error, elementPrefix(index) + QStringLiteral("key \"%1\" is not an integer").arg(key));
  }
  *out = v.toInteger();
  return true;
}

bool optionalString(const QJsonObject& o, const QString& key, qsizetype index, std::optional<QString>* out,
                    QString* error) {
  const QJsonValue v = o.value(key);
  if (v.isUndefined() || v.isNull()) {
    *out = std::nullopt;
    return true;
  }
  if (!v.isString()) return fail(error, elementPrefix(index) + QStringLiteral("key \"%1\" is not a string").arg(key));
  *out = v.toString();
  return true;
}

}  // namespace

std::optional<QList<TopApp>> TopApp::decodeList(const QByteArray& json, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    fail(error, QStringLiteral("not valid JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    return std::nullopt;
  }
  if (!document.isArray()) {
    fail(error, QStringLiteral("the catalogue is not a JSON array"));
    return std::nullopt;
  }
  const QJsonArray array = document.array();
  QList<TopApp> apps;
  apps.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    if (!array.at(i).isObject()) {
      fail(error, elementPrefix(i) + QStringLiteral("not a JSON object"));
      return std::nullopt;
    }
    const QJsonObject o = array.at(i).toObject();
    TopApp app;
    if (!requiredString(o, QStringLiteral("bundle_id_regex"), i, &app.bundleIdRegex, error) ||
        !requiredString(o, QStringLiteral("associated_app_notes"), i, &app.associatedAppNotes, error) ||
        !requiredString(o, QStringLiteral("category"), i, &app.category, error) ||
        !requiredStringList(o, QStringLiteral("writing_traits"), i, &app.writingTraits, error) ||
        !optionalString(o, QStringLiteral("section"), i, &app.section, error) ||
        !optionalInteger(o, QStringLiteral("confidence"), i, &app.confidence, error)) {
      return std::nullopt;
    }
    apps.append(std::move(app));
  }
  return apps;
}

}  // namespace zq
