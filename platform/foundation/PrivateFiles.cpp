/*
 * Creates and tightens owner-only folders and files with POSIX calls, passing Qt paths through
 * QFile::encodeName. makeFolder and makeFile create with the private mode directly and then fix
 * the mode of an entry that already existed. restrict and tightenExisting only strip access from
 * what is already there. saveAtomically combines makeFolder with SaveFileWriter on a QSaveFile,
 * while copyNew streams through raw read and write into a freshly created file and deletes it on
 * any error.
 */
#include "platform/foundation/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "platform/foundation/SaveFileWriter.h"

namespace zq::platform {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// The group and other permission bits; any of them set means the entry is not owner-only.
constexpr mode_t kGroupAndOther = 077;
// One MiB per read in copyNew.
constexpr size_t kCopyBufferBytes = 1 << 20;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

}  // namespace

bool PrivateFiles::makeFolder(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  // Create from the top down, so every folder this makes is private from its first moment.
  QStringList missing;
  // Walks up until an existing folder, recording each missing one top first; for /a/b/c with only
  // /a present, missing becomes [/a/b, /a/b/c].
  for (QString at = clean; !at.isEmpty() && !QFileInfo::exists(at); at = QFileInfo(at).path()) {
    missing.prepend(at);
    // The path of the root is the root itself, so without this the loop would never end.
    if (at == QFileInfo(at).path()) break;  // the root
  }
  for (const QString& at : missing) {
    // mkdir's mode can only be narrowed by the umask, never widened. EEXIST is accepted so that a
    // folder made by someone else in the meantime still counts.
    if (::mkdir(native(at).constData(), kFolderMode) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  // lstat rather than stat: a symbolic link at the target fails the directory check instead of
  // being followed.
  if (::lstat(native(clean).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if ((info.st_mode & 0777) != kFolderMode) ::chmod(native(clean).constData(), kFolderMode);
  return true;
}

bool PrivateFiles::makeFile(const QString& path) {
  // O_NOFOLLOW makes the open fail on a symbolic link. Without O_EXCL or O_TRUNC, an existing file
  // is opened with its contents intact and then restricted.
  const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (fd < 0) return false;
  ::close(fd);
  restrict(path);
  return true;
}

void PrivateFiles::restrict(const QString& path) {
  struct stat info {};
  // lstat describes a link itself, so a link is recognised here and left alone.
  if (::lstat(native(path).constData(), &info) != 0 || S_ISLNK(info.st_mode)) return;
  // Keeps only the owner bits: 0644 becomes 0600, and 0755 becomes 0700.
  if ((info.st_mode & kGroupAndOther) != 0) ::chmod(native(path).constData(), info.st_mode & 0700);
}

void PrivateFiles::tightenExisting(const QStringList& folders) {
  for (const QString& folder : folders) {
    struct stat info {};
    if (::lstat(native(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    ::chmod(native(folder).constData(), kFolderMode);
    // Only entries directly inside are visited; subfolders are excluded by QDir::Files, and hidden
    // files are included.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      restrict(folder + QLatin1Char('/') + name);
    }
  }
}

std::optional<QString> PrivateFiles::saveAtomically(const QString& path, const QByteArray& bytes) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!makeFolder(folder)) return QStringLiteral("could not create folder %1").arg(folder);
  QSaveFile file(path);
  if (auto error = SaveFileWriter::open(file)) return error;
  // The temporary file becomes the file, mode and all.
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return file.errorString();
  return SaveFileWriter::writeAndCommit(file, bytes);
}

std::optional<QString> PrivateFiles::copyNew(const QString& from, const QString& to) {
  const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return QString::fromLocal8Bit(std::strerror(errno));
  // O_EXCL refuses an existing destination, so the unlink below only ever removes a file this call
  // created.
  const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return QString::fromLocal8Bit(std::strerror(error));
  }
  QByteArray buffer(static_cast<qsizetype>(kCopyBufferBytes), Qt::Uninitialized);
  int error = 0;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), kCopyBufferBytes);
    // An interrupted read is retried; a result of zero means end of file.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    // Repeats partial writes until the chunk is fully written or an error is recorded.
    for (ssize_t done = 0; done < got && !error;) {
      const ssize_t wrote = ::write(out, buffer.constData() + done, static_cast<size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0)
        error = errno;
      else
        done += wrote;
    }
    if (error) break;
  }
  // fsync precedes success so the bytes are on disk; the first recorded error wins over later
  // ones.
  if (!error && ::fsync(out) != 0) error = errno;
  if (::close(out) != 0 && !error) error = errno;
  ::close(in);
  if (!error) return std::nullopt;
  ::unlink(native(to).constData());
  return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace zq::platform
