#include "app/backend/StrictJsonReader.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace zq {

StrictJsonReader::StrictJsonReader(const QJsonValue& value, QString path) : path_(std::move(path)) {
  if (value.isObject()) {
    object_ = value.toObject();
  } else {
    error_ = DecodingError{path_, QStringLiteral("expected an object")};
  }
}

Decoded<QJsonObject> StrictJsonReader::parseObject(const QByteArray& bytes) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return Unexpected{DecodingError{QString(), QStringLiteral("the body is not valid JSON (%1 at offset %2)")
                                                   .arg(parseError.errorString())
                                                   .arg(parseError.offset)}};
  }
  if (!document.isObject()) return Unexpected{DecodingError{QString(), QStringLiteral("expected an object")}};
  return document.object();
}

QString StrictJsonReader::pathOf(const QString& key) const {
  return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key;
}

void StrictJsonReader::fail(const QString& key, const QString& reason) {
  if (!error_) error_ = DecodingError{pathOf(key), reason};
}

std::optional<QJsonValue> StrictJsonReader::member(const QString& key, bool required) {
  if (error_) return std::nullopt;
  const auto it = object_.constFind(key);
  if (it == object_.constEnd() || it->isNull() || it->isUndefined()) {
    if (required) fail(key, it == object_.constEnd() ? QStringLiteral("missing") : QStringLiteral("null"));
    return std::nullopt;
  }
  return *it;
}

QString StrictJsonReader::string(const QString& key) {
  const auto v = member(key, true);
  if (!v) return {};
  if (!v->isString()) {
    fail(key, QStringLiteral("expected a string"));
    return {};
  }
  return v->toString();
}

std::optional<QString> StrictJsonReader::optionalString(const QString& key) {
  const auto v = member(key, false);
  if (!v) return std::nullopt;
  if (!v->isString()) {
    fail(key, QStringLiteral("expected a string"));
    return std::nullopt;
  }
  return v->toString();
}

namespace {
// A JSON number that is a whole number within the signed 64-bit range; fractions do not count.
std::optional<qint64> wholeNumber(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const QVariant variant = v.toVariant();
  if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int) return variant.toLongLong();
  const double d = v.toDouble();
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!std::isfinite(d) || std::floor(d) != d || d < -kLimit || d >= kLimit) return std::nullopt;
  return static_cast<qint64>(d);
}
}  // namespace

qint64 StrictJsonReader::integer(const QString& key) {
  const auto v = member(key, true);
  if (!v) return 0;
  const auto n = wholeNumber(*v);
  if (!n) fail(key, QStringLiteral("expected an integer"));
  return n.value_or(0);
}

std::optional<qint64> StrictJsonReader::optionalInteger(const QString& key) {
  const auto v = member(key, false);
  if (!v) return std::nullopt;
  const auto n = wholeNumber(*v);
  if (!n) fail(key, QStringLiteral("expected an integer"));
  return n;
}

bool StrictJsonReader::boolean(const QString& key) {
  const auto v = member(key, true);
  if (!v) return false;
  if (!v->isBool()) {
    fail(key, QStringLiteral("expected a boolean"));
    return false;
  }
  return v->toBool();
}

std::optional<bool> StrictJsonReader::optionalBoolean(const QString& key) {
  const auto v = member(key, false);
  if (!v) return std::nullopt;
  if (!v->isBool()) {
    fail(key, QStringLiteral("expected a boolean"));
    return std::nullopt;
  }
  return v->toBool();
}

QMap<QString, QString> StrictJsonReader::stringMap(const QString& key) {
  QMap<QString, QString> out;
  const auto v = member(key, true);
  if (!v) return out;
  if (!v->isObject()) {
    fail(key, QStringLiteral("expected an object of strings"));
    return out;
  }
  const QJsonObject object = v->toObject();
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    if (!it->isString()) {
      fail(key + QLatin1Char('.') + it.key(), QStringLiteral("expected a string"));
      return {};
    }
    out.insert(it.key(), it->toString());
  }
  return out;
}

}  // namespace zq
