#include "platform/foundation/SaveFileWriter.h"

namespace zq::platform {

std::optional<QString> SaveFileWriter::open(QSaveFile& file) {
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  return std::nullopt;
}

std::optional<QString> SaveFileWriter::writeAndCommit(QSaveFile& file, const QByteArray& bytes) {
  // A short write is followed by another, which fails with the reason the first one stopped.
  for (qsizetype written = 0; written < bytes.size();) {
    const qint64 wrote = file.write(bytes.constData() + written, bytes.size() - written);
    if (wrote <= 0) {
      const QString reason = file.errorString();
      file.cancelWriting();
      return reason;
    }
    written += wrote;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace zq::platform
