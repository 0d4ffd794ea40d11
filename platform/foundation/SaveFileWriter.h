#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <optional>

namespace zq::platform {

// Writes a whole file through QSaveFile so that a refused write is reported, with the system's
// reason, and never committed. QSaveFile's own buffering loses both: a flush that fails inside
// commit() still renames the short file into place and reads "Unknown error" (seen with a full
// disk and with a file size limit), so the file is opened unbuffered and every byte is written
// before the commit.
class SaveFileWriter {
 public:
  // Opens the file for writing; answers why it could not.
  static std::optional<QString> open(QSaveFile& file);
  // Writes every byte and commits; on failure the file is left as it was and the answer says why.
  static std::optional<QString> writeAndCommit(QSaveFile& file, const QByteArray& bytes);
};

}  // namespace zq::platform
