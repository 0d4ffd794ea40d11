#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace zq {

// The file side of the configuration's export and import: writing the export text safely and
// reading an import file only when it can be a configuration file, each failure with a reason a
// person can read. Merging belongs to the configuration store.
struct ConfigurationFileExchange {
  // A configuration file of every application ever seen is a few hundred kilobytes at most;
  // anything far larger is not one, and is not read into memory.
  static constexpr qint64 kMaxImportBytes = 4 * 1024 * 1024;
  static const QString kDefaultExportName;  // "zenquill-bundleid-config"

  struct Outcome {
    std::optional<QString> text;  // the import's text; set on success
    QString error;                // the reason, when it failed
    bool ok() const { return error.isEmpty(); }
  };

  // Writes `text` as UTF-8 to `path` through a temporary file that replaces the destination
  // only once everything was written; no text writes nothing and fails.
  static Outcome exportTo(const QString& path, const std::optional<QString>& text);
  // The whole file as text when it is at most kMaxImportBytes, valid UTF-8 and decodes as a
  // configuration file; otherwise the reason. Only a regular file is opened for reading, and
  // the read can block on a slow file system: call it off the main thread.
  static Outcome readImport(const QString& path);
};

}  // namespace zq
