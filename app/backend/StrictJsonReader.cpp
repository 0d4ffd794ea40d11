/*
 * Decodes JSON bodies and reads one object's members by fixed strictness rules. Every read goes
 * through member(), which answers nothing once an error is stored, so the first failure is the
 * only one kept and later reads return neutral values. The three fail helpers write that failure
 * in one of two wordings: a member path with a short reason, or an element name with the key
 * spelled out in words. The static parsers turn raw bytes into an object or an array, with an
 * empty path for errors about the body itself.
 */
#include "app/backend/StrictJsonReader.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace zq {

StrictJsonReader::StrictJsonReader(const QJsonValue& value, QString path)
    : StrictJsonReader(value, std::move(path), Wording::memberPath) {}

StrictJsonReader::StrictJsonReader(const QJsonValue& value, QString path, Wording wording)
    : path_(std::move(path)), wording_(wording) {
  if (value.isObject()) {
    object_ = value.toObject();
  } else {
    // A value that is not an object stores its error at construction. Every read after that
    // returns a neutral value, and finish reports this error.
    error_ = DecodingError{path_, wording_ == Wording::memberPath ? QStringLiteral("expected an object")
                                                                  : QStringLiteral("not a JSON object")};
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

Decoded<QJsonArray> StrictJsonReader::parseArray(const QByteArray& bytes) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return Unexpected{DecodingError{
        QString(),
        QStringLiteral("not valid JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset)}};
  }
  if (!document.isArray())
    return Unexpected{DecodingError{QString(), QStringLiteral("the catalogue is not a JSON array")}};
  return document.array();
}

// With path "prompt" and key "text" this gives "prompt.text". At the top level, with an empty
// path, it gives just "text".
QString StrictJsonReader::pathOf(const QString& key) const {
  return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key;
}

void StrictJsonReader::fail(const QString& key, const QString& reason) {
  // Only the first failure is kept. In keyNames wording the path stays the element name and the
  // key moves into the reason, as in `element 2` with `key "id": unknown`.
  if (error_) return;
  if (wording_ == Wording::memberPath) {
    error_ = DecodingError{pathOf(key), reason};
  } else {
    error_ = DecodingError{path_, QStringLiteral("key \"%1\": %2").arg(key, reason)};
  }
}

void StrictJsonReader::failAbsent(const QString& key, bool null) {
  if (error_) return;
  if (wording_ == Wording::memberPath) {
    // Present with a null value reads "null", and absent reads "missing". In the other wording
    // these become `key "id" is null` and `missing key "id"`.
    fail(key, null ? QStringLiteral("null") : QStringLiteral("missing"));
  } else {
    error_ = DecodingError{
        path_, null ? QStringLiteral("key \"%1\" is null").arg(key) : QStringLiteral("missing key \"%1\"").arg(key)};
  }
}

void StrictJsonReader::failMismatch(const QString& key, const QString& what, std::optional<qsizetype> item) {
  if (error_) return;
  if (wording_ == Wording::memberPath) {
    // For item 1 of "tags" this gives "tags[1]: expected a string". In keyNames wording it gives
    // `key "tags" item 1 is not a string`.
    fail(item ? key + QStringLiteral("[%1]").arg(*item) : key, QStringLiteral("expected ") + what);
  } else {
    const QString subject =
        item ? QStringLiteral("key \"%1\" item %2").arg(key).arg(*item) : QStringLiteral("key \"%1\"").arg(key);
    error_ = DecodingError{path_, subject + QStringLiteral(" is not ") + what};
  }
}

std::optional<QJsonValue> StrictJsonReader::member(const QString& key, bool required) {
  if (error_) return std::nullopt;
  const auto it = object_.constFind(key);
  // Null is treated like absence. Comparing against the end iterator tells failAbsent whether the
  // key was present but null, or missing.
  if (it == object_.constEnd() || it->isNull() || it->isUndefined()) {
    if (required) failAbsent(key, it != object_.constEnd());
    return std::nullopt;
  }
  return *it;
}

QString StrictJsonReader::string(const QString& key) {
  const auto v = member(key, true);
  if (!v) return {};
  if (!v->isString()) {
    failMismatch(key, QStringLiteral("a string"));
    return {};
  }
  return v->toString();
}

std::optional<QString> StrictJsonReader::optionalString(const QString& key) {
  const auto v = member(key, false);
  if (!v) return std::nullopt;
  if (!v->isString()) {
    failMismatch(key, QStringLiteral("a string"));
    return std::nullopt;
  }
  return v->toString();
}

namespace {
// A JSON number that is a whole number within the signed 64-bit range; fractions do not count.
std::optional<qint64> wholeNumber(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const QVariant variant = v.toVariant();
  // Whole numbers that Qt keeps as integers come back exactly. Anything else is checked as a
  // double: 5.0 reads as 5, while 5.5, infinity and 2^63 itself are rejected, since 2^63 would
  // overflow the cast.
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
  // After a failure this returns 0, and the stored error tells the caller that the value is not
  // real.
  if (!n) failMismatch(key, QStringLiteral("an integer"));
  return n.value_or(0);
}

std::optional<qint64> StrictJsonReader::optionalInteger(const QString& key) {
  const auto v = member(key, false);
  if (!v) return std::nullopt;
  const auto n = wholeNumber(*v);
  if (!n) failMismatch(key, QStringLiteral("an integer"));
  return n;
}

bool StrictJsonReader::boolean(const QString& key) {
  const auto v = member(key, true);
  if (!v) return false;
  if (!v->isBool()) {
    failMismatch(key, QStringLiteral("a boolean"));
    return false;
  }
  return v->toBool();
}

std::optional<bool> StrictJsonReader::optionalBoolean(const QString& key) {
  const auto v = member(key, false);
  if (!v) return std::nullopt;
  if (!v->isBool()) {
    failMismatch(key, QStringLiteral("a boolean"));
    return std::nullopt;
  }
  return v->toBool();
}

QMap<QString, QString> StrictJsonReader::stringMap(const QString& key) {
  QMap<QString, QString> out;
  const auto v = member(key, true);
  if (!v) return out;
  if (!v->isObject()) {
    failMismatch(key, QStringLiteral("an object of strings"));
    return out;
  }
  const QJsonObject object = v->toObject();
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    if (!it->isString()) {
      // The failing member is named by key plus the inner key, for example "labels.title". The
      // partly filled map is discarded.
      fail(key + QLatin1Char('.') + it.key(), QStringLiteral("expected a string"));
      return {};
    }
    out.insert(it.key(), it->toString());
  }
  return out;
}

QStringList StrictJsonReader::stringList(const QString& key) {
  QStringList out;
  const auto v = member(key, true);
  if (!v) return out;
  if (!v->isArray()) {
    failMismatch(key, QStringLiteral("an array"));
    return out;
  }
  const QJsonArray array = v->toArray();
  out.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    if (!array.at(i).isString()) {
      // Names the failing item by index, and the partial list is discarded.
      failMismatch(key, QStringLiteral("a string"), i);
      return {};
    }
    out.append(array.at(i).toString());
  }
  return out;
}

}  // namespace zq
