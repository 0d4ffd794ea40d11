/*
 * Reads and writes the whole configuration file: a JSON object holding a version string, a
 * lastModified date and a map of records keyed by bundle identifier. decode is strict and stops at
 * the first bad member or record, with a message naming it. decodeLenient keeps whatever it can,
 * falling back to defaults for the top-level members and counting the records it drops.
 * peekVersion and isNewerThanCurrent read only the version and compare it with the version written
 * here.
 */
#include "app/preferences/BundleIDConfigurationFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVersionNumber>

namespace zq {

const QString BundleIDConfigurationFile::kCurrentVersion = QStringLiteral("1.3");

namespace {

// A Decoded carrying just the error message.
BundleIDConfigurationFile::Decoded failure(const QString& error) {
  BundleIDConfigurationFile::Decoded d;
  d.error = error;
  return d;
}

// Valid JSON whose top level is an array or a scalar is rejected as well.
std::optional<QJsonObject> parseObject(const QByteArray& json, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    *error = QStringLiteral("not valid JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
    return std::nullopt;
  }
  if (!doc.isObject()) {
    *error = QStringLiteral("the top level is not a JSON object");
    return std::nullopt;
  }
  return doc.object();
}

}  // namespace

BundleIDConfigurationFile BundleIDConfigurationFile::empty(const QDateTime& now) {
  BundleIDConfigurationFile f;
  f.version = kCurrentVersion;
  f.lastModified = now;
  return f;
}

QByteArray BundleIDConfigurationFile::toJson() const {
  QJsonObject records;
  // Records are written under their map key, not their own bundleId field, and decode reads the
  // key back the same way.
  for (const auto& [key, record] : bundleIDs) records[key] = record.toJson();
  QJsonObject root;
  root["bundleIDs"] = records;
  root["version"] = version;
  root["lastModified"] = BundleIDConfiguration::formatDate(lastModified);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

BundleIDConfigurationFile::Decoded BundleIDConfigurationFile::decode(const QByteArray& json) {
  QString error;
  const auto root = parseObject(json, &error);
  if (!root) return failure(error);

  const QJsonValue records = root->value("bundleIDs");
  if (records.isUndefined()) return failure(QStringLiteral("missing member \"bundleIDs\""));
  if (!records.isObject()) return failure(QStringLiteral("member \"bundleIDs\" is not an object"));
  const QJsonValue version = root->value("version");
  if (version.isUndefined()) return failure(QStringLiteral("missing member \"version\""));
  if (!version.isString()) return failure(QStringLiteral("member \"version\" is not a string"));
  const QJsonValue lastModified = root->value("lastModified");
  if (lastModified.isUndefined()) return failure(QStringLiteral("missing member \"lastModified\""));
  // A non-string lastModified and a string in the wrong form get the same message.
  const auto lastModifiedDate =
      lastModified.isString() ? BundleIDConfiguration::parseDate(lastModified.toString()) : std::nullopt;
  if (!lastModifiedDate) return failure(QStringLiteral("member \"lastModified\" is not an ISO 8601 date"));

  BundleIDConfigurationFile file;
  file.version = version.toString();
  file.lastModified = *lastModifiedDate;
  const QJsonObject recordObject = records.toObject();
  for (auto it = recordObject.begin(); it != recordObject.end(); ++it) {
    // The first failing record ends decoding; its key is prefixed to the record's own message, as
    // in record "x": missing member "appName".
    if (!it.value().isObject()) return failure(QStringLiteral("record \"%1\" is not an object").arg(it.key()));
    auto record = BundleIDConfiguration::fromJson(it.value().toObject(), &error);
    if (!record) return failure(QStringLiteral("record \"%1\": %2").arg(it.key(), error));
    file.bundleIDs.emplace(it.key(), std::move(*record));
  }
  Decoded d;
  d.file = std::move(file);
  return d;
}

BundleIDConfigurationFile::Decoded BundleIDConfigurationFile::decodeLenient(const QByteArray& json,
                                                                            const QDateTime& now) {
  QString error;
  const auto root = parseObject(json, &error);
  if (!root) return failure(error);

  Decoded d;
  BundleIDConfigurationFile file;
  // Missing or mistyped members fall back instead of failing: toString gives an empty version,
  // toObject an empty record map, and an unreadable date becomes now.
  file.version = root->value("version").toString();
  const auto lastModified = BundleIDConfiguration::parseDate(root->value("lastModified").toString());
  file.lastModified = lastModified.value_or(now);
  const QJsonObject records = root->value("bundleIDs").toObject();
  for (auto it = records.begin(); it != records.end(); ++it) {
    auto record = it.value().isObject() ? BundleIDConfiguration::fromJson(it.value().toObject(), &error) : std::nullopt;
    if (record) {
      file.bundleIDs.emplace(it.key(), std::move(*record));
    } else {
      // Non-object records and records that fromJson rejects are both dropped; this count is the
      // only trace of them.
      ++d.skippedRecords;
    }
  }
  d.file = std::move(file);
  return d;
}

std::optional<QString> BundleIDConfigurationFile::peekVersion(const QByteArray& json) {
  QString error;
  const auto root = parseObject(json, &error);
  // A file that is not a JSON object, or whose version is missing or not a string, gives no
  // version.
  if (!root || !root->value("version").isString()) return std::nullopt;
  return root->value("version").toString();
}

bool BundleIDConfigurationFile::isNewerThanCurrent(const QString& version) {
  // The numeric prefix decides ("1.4-beta" is later than "1.3"); a version without one is not later.
  const QVersionNumber number = QVersionNumber::fromString(version);
  // For example, "beta" parses to a null number and is never later, while "1.3.1" is later than
  // "1.3".
  if (number.isNull()) return false;
  return QVersionNumber::compare(number, QVersionNumber::fromString(kCurrentVersion)) > 0;
}

}  // namespace zq
