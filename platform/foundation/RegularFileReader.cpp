#include "platform/foundation/RegularFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace zq::platform {

RegularFileReader::Result RegularFileReader::read(const QString& path, qint64 maxBytes) {
  Result result;
  // O_NONBLOCK: opening a pipe returns at once instead of waiting for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.error = QString::fromLocal8Bit(std::strerror(errno));
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.error = QStringLiteral("It is not a regular file.");
    return result;
  }
  if (info.st_size > maxBytes) {
    ::close(fd);
    result.tooLarge = true;
    return result;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    result.error = file.errorString();
    return result;
  }
  // One byte past the limit: a file that grows while it is read is caught too.
  QByteArray bytes = file.read(maxBytes + 1);
  if (file.error() != QFileDevice::NoError) {
    result.error = file.errorString();
    return result;
  }
  if (bytes.size() > maxBytes) {
    result.tooLarge = true;
    return result;
  }
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace zq::platform
