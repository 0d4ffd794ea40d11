/*
 * Stores preferences as a JSON document that holds a format version and a "values" object, in
 * which each key maps to a {type, value} pair tagging the PreferenceValue alternative it holds.
 * The constructor loads the file once. A file that cannot be opened or decoded is renamed aside by
 * keepAside, and if that rename fails, writable_ turns false and persist never writes. persist
 * rewrites the whole file through PrivateFiles::saveAtomically and records the outcome, which
 * synchronize reports. decode is all or nothing: one bad entry rejects the whole document.
 */
#include "platform/foundation/FilePreferences.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/foundation/LogLine.h"
#include "platform/foundation/PrivateFiles.h"

namespace zq::platform {
namespace {

// Written into each saved document; decode does not read it back.
constexpr int kFormatVersion = 1;

QJsonObject encodeValue(const PreferenceValue& value) {
  QJsonObject out;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          out["type"] = "bool";
          out["value"] = v;
        } else if constexpr (std::is_same_v<T, qint64>) {
          // JSON numbers lose precision past 2^53; integers travel as decimal strings.
          out["type"] = "integer";
          // For example 9007199254740993 is stored as the string "9007199254740993" and reads back
          // exactly.
          out["value"] = QString::number(v);
        } else if constexpr (std::is_same_v<T, double>) {
          out["type"] = "double";
          out["value"] = v;
        } else if constexpr (std::is_same_v<T, QString>) {
          out["type"] = "string";
          out["value"] = v;
        } else if constexpr (std::is_same_v<T, QStringList>) {
          out["type"] = "stringList";
          out["value"] = QJsonArray::fromStringList(v);
        } else if constexpr (std::is_same_v<T, QVariantMap>) {
          out["type"] = "dictionary";
          out["value"] = QJsonObject::fromVariantMap(v);
        } else if constexpr (std::is_same_v<T, QByteArray>) {
          out["type"] = "data";
          // Base64 output is plain ASCII, so Latin-1 conversion loses nothing.
          out["value"] = QString::fromLatin1(v.toBase64());
        } else if constexpr (std::is_same_v<T, QDateTime>) {
          out["type"] = "date";
          // The original offset is not kept; the value reads back as the same instant in UTC.
          out["value"] = v.toUTC().toString(Qt::ISODateWithMs);
        }
      },
      value);
  return out;
}

std::optional<PreferenceValue> decodeValue(const QJsonObject& object) {
  const QString type = object.value("type").toString();
  const QJsonValue v = object.value("value");
  // Both the type tag and the JSON kind must match; any mismatch falls through to the final
  // nullopt.
  if (type == "bool" && v.isBool()) return PreferenceValue(v.toBool());
  if (type == "integer" && v.isString()) {
    bool ok = false;
    // "12abc", or a number outside the qint64 range, leaves ok false.
    const qint64 i = v.toString().toLongLong(&ok);
    if (ok) return PreferenceValue(i);
  }
  if (type == "double" && v.isDouble()) return PreferenceValue(v.toDouble());
  if (type == "string" && v.isString()) return PreferenceValue(v.toString());
  if (type == "stringList" && v.isArray()) {
    QStringList list;
    for (const auto& item : v.toArray()) {
      // One element that is not a string rejects the whole list.
      if (!item.isString()) return std::nullopt;
      list << item.toString();
    }
    return PreferenceValue(list);
  }
  if (type == "dictionary" && v.isObject()) return PreferenceValue(v.toObject().toVariantMap());
  if (type == "data" && v.isString()) {
    // With the abort option, any invalid base64 character gives no value instead of partly decoded
    // bytes.
    auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) return PreferenceValue(*decoded);
  }
  if (type == "date" && v.isString()) {
    // A date whose UTC form cannot be written again (an offset pushing it past year 9999) is as
    // bad as an unparsable one: keeping it would make the next save unreadable.
    QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (Preferences::isStorable(PreferenceValue(d))) return PreferenceValue(d);
  }
  return std::nullopt;
}

}  // namespace

FilePreferences::FilePreferences(QString path) : path_(std::move(path)) { load(); }

QByteArray FilePreferences::encode(const std::map<QString, PreferenceValue>& values) {
  QJsonObject entries;
  for (const auto& [key, value] : values) entries[key] = encodeValue(value);
  QJsonObject root;
  root["version"] = kFormatVersion;
  root["values"] = entries;
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool FilePreferences::decode(const QByteArray& bytes, std::map<QString, PreferenceValue>& out, QString& error) {
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
  // Empty bytes are a parse error; a valid array document is reported as "not an object".
  if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
    error = parseError.error != QJsonParseError::NoError ? parseError.errorString() : "not an object";
    return false;
  }
  const QJsonObject root = doc.object();
  if (!root.value("values").isObject()) {
    error = "no values";
    return false;
  }
  const QJsonObject entries = root.value("values").toObject();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    // An entry that is not a JSON object takes the same failure path as one with a bad type or
    // value.
    auto value = it.value().isObject() ? decodeValue(it.value().toObject()) : std::nullopt;
    if (!value) {
      error = QStringLiteral("bad value for key %1").arg(it.key());
      // Entries decoded before the bad one may already be in out; load passes a fresh map and
      // drops it on failure.
      return false;
    }
    out[it.key()] = std::move(*value);
  }
  return true;
}

void FilePreferences::load() {
  QFile file(path_);
  // With no file, the store stays empty and writable, so the first persist creates the file.
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    // A file we may not read (mode 0200, say) still holds the person's values: writing over it
    // would lose them all.
    keepAside(file.errorString());
    return;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  Values values;
  QString error;
  if (decode(bytes, values, error)) {
    // Only a fully decoded document replaces the store's values.
    replaceAll(std::move(values));
    return;
  }
  keepAside(error);
}

void FilePreferences::keepAside(const QString& reason) {
  // Keep the unreadable file for the person (or a newer build) rather than overwrite it.
  QString aside = path_ + ".corrupt";
  // If "<path>.corrupt" exists, ".corrupt-1", ".corrupt-2" and so on are tried until a free name
  // is found.
  for (int n = 1; QFileInfo::exists(aside); ++n) aside = QStringLiteral("%1.corrupt-%2").arg(path_).arg(n);
  const bool moved = QFile::rename(path_, aside);
  // Never overwrite a file we could not keep a copy of.
  writable_ = moved;
  logLine(QStringLiteral("[ZQ-Mac][Preferences] Unreadable preferences (%1) %2 to %3; starting empty%4")
              .arg(reason, moved ? QStringLiteral("moved") : QStringLiteral("could not be moved"), aside,
                   moved ? QString() : QStringLiteral(", and nothing will be written")));
}

void FilePreferences::persist(const Values& values) {
  if (!writable_) {
    // Recorded so that synchronize reports that nothing was written.
    lastWriteOk_ = false;
    return;
  }
  const auto error = PrivateFiles::saveAtomically(path_, encode(values));
  lastWriteOk_ = !error;
  if (error) logLine(QStringLiteral("[ZQ-Mac][Preferences] Could not write %1: %2").arg(path_, *error));
}

// Does no I/O; it answers the outcome of the last persist, and true before any write.
bool FilePreferences::synchronize() { return lastWriteOk_; }

}  // namespace zq::platform
