#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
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

  // Decodes a whole body that must be one JSON array of records, all or nothing (a file shipped with
  // the application or cached by it, say). `readElement(StrictJsonReader&)` reads one element's members
  // and answers the element; the first failing element fails the whole body. Failures name the
  // element and key in words for whoever edits such a file by hand: `element 2: missing key "id"`,
  // `element 0: key "writing_traits" item 1 is not a string`.
  template <typename Container, typename ReadElement>
  static Decoded<Container> decodeRecordArray(const QByteArray& bytes, ReadElement readElement) {
    const Decoded<QJsonArray> array = parseArray(bytes);
    if (!array) return Unexpected{array.error()};
    Container out;
    out.reserve(array->size());
    for (qsizetype i = 0; i < array->size(); ++i) {
      StrictJsonReader reader(array->at(i), QStringLiteral("element %1").arg(i), Wording::keyNames);
      auto element = readElement(reader);
      if (!reader.ok()) return Unexpected{*reader.error()};
      out.push_back(std::move(element));
    }
    return out;
  }

  QString string(const QString& key);
  std::optional<QString> optionalString(const QString& key);
  // Integers are whole JSON numbers in the signed 64-bit range, however written: 5, 5.0 and 5e0 all
  // read as 5; 5.5 and "5" fail.
  qint64 integer(const QString& key);
  std::optional<qint64> optionalInteger(const QString& key);
  bool boolean(const QString& key);
  std::optional<bool> optionalBoolean(const QString& key);
  // An object whose every member is a string.
  QMap<QString, QString> stringMap(const QString& key);
  // An array whose every item is a string.
  QStringList stringList(const QString& key);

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
      failMismatch(key, QStringLiteral("an array"));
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
  // How failures are described. Wire records name the member by its path and keep the reason short
  // ("prompt.text: missing"); records of a hand-editable array name the element and say the rest in
  // words ("element 2: missing key \"text\"").
  enum class Wording { memberPath, keyNames };

  StrictJsonReader(const QJsonValue& value, QString path, Wording wording);
  static Decoded<QJsonArray> parseArray(const QByteArray& bytes);

  // The member's value when it is present and not null; records "missing" for a required one.
  std::optional<QJsonValue> member(const QString& key, bool required);
  QString pathOf(const QString& key) const;
  void failAbsent(const QString& key, bool null);
  // `key`, or its item number `item`, is not `what` ("a string", "an array", ...).
  void failMismatch(const QString& key, const QString& what, std::optional<qsizetype> item = std::nullopt);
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
  Wording wording_ = Wording::memberPath;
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
