#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "app/backend/DecodingError.h"
#include "app/backend/Expected.h"

namespace zq {

template <typename T>
using Decoded = Expected<T, DecodingError>;

// Reads the members of one JSON object by the rules every wire record follows:
// - a required member that is missing, null or of another JSON type fails the whole decode;
// - an optional member that is missing or null is absent; one of another JSON type fails the decode;
// - members nobody asks for are ignored.
// The first failure is kept (with the member's path) and later reads answer neutral values, so a
// record's decoder reads its members top to bottom and calls finish() once at the end.
class StrictJsonReader {
 public:
  explicit StrictJsonReader(const QJsonValue& value, QString path = {});

  // The body as a JSON object; anything else (not JSON, an array, a scalar) is a decoding error.
  static Decoded<QJsonObject> parseObject(const QByteArray& bytes);

  QString string(const QString& key);
  std::optional<QString> optionalString(const QString& key);
  qint64 integer(const QString& key);
  std::optional<qint64> optionalInteger(const QString& key);
  bool boolean(const QString& key);
  std::optional<bool> optionalBoolean(const QString& key);
  // An object whose every member is a string.
  QMap<QString, QString> stringMap(const QString& key);

  // Nested records decode through `static Decoded<T> T::decode(const QJsonValue&, const QString& path)`.
  template <typename T>
  T record(const QString& key) {
    const std::optional<QJsonValue> v = member(key, true);
    if (!v) return T{};
    return take(T::decode(*v, pathOf(key)));
  }
  template <typename T>
  std::optional<T> optionalRecord(const QString& key) {
    const std::optional<QJsonValue> v = member(key, false);
    if (!v) return std::nullopt;
    return take(T::decode(*v, pathOf(key)));
  }
  template <typename T>
  QList<T> records(const QString& key) {
    QList<T> out;
    const std::optional<QJsonValue> v = member(key, true);
    if (!v) return out;
    if (!v->isArray()) {
      fail(key, QStringLiteral("expected an array"));
      return out;
    }
    const QJsonArray array = v->toArray();
    for (qsizetype i = 0; i < array.size() && !error_; ++i) {
      out.append(take(T::decode(array.at(i), pathOf(key) + QStringLiteral("[%1]").arg(i))));
    }
    return out;
  }

  // Fails the decode for a reason of the caller's own (an unknown enumeration value, say).
  void fail(const QString& key, const QString& reason);

  bool ok() const { return !error_.has_value(); }
  const std::optional<DecodingError>& error() const { return error_; }

  template <typename T>
  Decoded<T> finish(T value) const {
    if (error_) return Unexpected{*error_};
    return value;
  }

 private:
  // The member's value when it is present and not null; records "missing" for a required one.
  std::optional<QJsonValue> member(const QString& key, bool required);
  QString pathOf(const QString& key) const;
  template <typename T>
  T take(Decoded<T> decoded) {
    if (!decoded) {
      if (!error_) error_ = decoded.error();
      return T{};
    }
    return std::move(decoded).value();
  }

  QJsonObject object_;
  QString path_;
  std::optional<DecodingError> error_;
};

// Decodes a whole body as the record T.
template <typename T>
Decoded<T> decodeJson(const QByteArray& bytes) {
  Decoded<QJsonObject> object = StrictJsonReader::parseObject(bytes);
  if (!object) return Unexpected{object.error()};
  return T::decode(QJsonValue(object.value()), QString());
}

}  // namespace zq
