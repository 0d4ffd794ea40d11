#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zq::platform {

// Reads a file a person chose, only when it is a regular file and only up to a limit. The type is
// checked on the opened file itself, and opening never waits: a named pipe with no writer or a
// device would otherwise hold the reader for good.
class RegularFileReader {
 public:
  struct Result {
    std::optional<QByteArray> bytes;  // the whole file; set on success
    QString error;                    // why not, for a person to read
    bool tooLarge = false;            // larger than the limit
  };
  static Result read(const QString& path, qint64 maxBytes);
};

}  // namespace zq::platform
