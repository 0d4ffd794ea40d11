#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <optional>

#include "app/preferences/BundleIDConfiguration.h"

namespace zq {

// The whole per-application configuration file ("ai.zenquill.bundleid-config.json"), also the
// format of its export and import text.
struct BundleIDConfigurationFile {
  static const QString kCurrentVersion;  // "1.3"

  std::map<QString, BundleIDConfiguration> bundleIDs;  // configuration key -> record
  QString version;
  QDateTime lastModified;

  bool operator==(const BundleIDConfigurationFile&) const = default;

  // No records, the current version, lastModified = now.
  static BundleIDConfigurationFile empty(const QDateTime& now);

  // UTF-8, pretty-printed, whole-second UTC dates.
  QByteArray toJson() const;

  struct Decoded;  // below: it holds this type
  // All three members required and every record valid, else no file.
  static Decoded decode(const QByteArray& json);
  // For a file written by a newer build: keeps every record that decodes and skips the others;
  // a missing or malformed lastModified reads as `now`. Fails only when the text is not a JSON
  // object.
  static Decoded decodeLenient(const QByteArray& json, const QDateTime& now);

  // The "version" member of a JSON object text, when there is one.
  static std::optional<QString> peekVersion(const QByteArray& json);
  // Whether version names a later format than this build writes (numeric comparison, so "1.10"
  // is later than "1.3"). A version that does not start with a number is not later.
  static bool isNewerThanCurrent(const QString& version);
};

struct BundleIDConfigurationFile::Decoded {
  std::optional<BundleIDConfigurationFile> file;  // absent on failure
  QString error;                                  // readable description when file is absent
  int skippedRecords = 0;                         // lenient decoding only
};

}  // namespace zq
