/*
 * Copies, swaps and removes folder trees with POSIX calls on encoded paths, reporting the first
 * failure as an errno with a readable message. copy builds the destination through copyFolder and
 * removes it again on any error. copyNode dispatches on lstat, so links are recreated as links and
 * never followed, and removeNode works depth-first. replace swaps a staged tree into place with
 * renameat2 where it can and with renames otherwise; makeSibling gives a hidden folder beside a
 * path, on the same file system, for staging.
 */
#include "platform/desktop/FileTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zq::platform {
namespace {

using Error = FileTree::Error;

// Read and write in blocks of this size.
constexpr size_t kCopyBufferBytes = 128 * 1024;
// Permission bits a copy keeps: read, write and execute for all, and the sticky bit.
constexpr mode_t kKeptModeBits = 01777;

// The message reads "<what> <path>: <errno text>", such as "Cannot read /a/b: No such file or
// directory".
Error errorAt(const char* what, const QByteArray& path, int code) {
  return Error{
      code, QStringLiteral("%1 %2: %3")
                .arg(QString::fromLatin1(what), QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(code)))};
}

// Closes its descriptor when the scope ends, so every early return in copyFile releases both
// files; copying is deleted to rule out a double close.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::optional<Error> copyFile(const QByteArray& from, const QByteArray& to, mode_t mode) {
  // O_NOFOLLOW makes a link at the source fail instead of copying what it points at.
  Fd in(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (in.get() < 0) return errorAt("Cannot read", from, errno);
  // O_EXCL fails when the target already exists, and mode 0600 keeps the file private until fchmod
  // sets its final bits.
  Fd out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) return errorAt("Cannot create", to, errno);
  std::vector<char> buffer(kCopyBufferBytes);
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    // A read interrupted by a signal is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errorAt("Cannot read", from, errno);
    if (got == 0) break;
    // write may take fewer bytes than asked, so this loop repeats until the whole block is out.
    for (ssize_t done = 0; done < got;) {
      const ssize_t wrote = ::write(out.get(), buffer.data() + done, static_cast<size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return errorAt("Cannot write", to, errno);
      done += wrote;
    }
  }
  // Masking drops setuid and setgid; mode 04755 becomes 0755.
  if (::fchmod(out.get(), mode & kKeptModeBits) != 0) return errorAt("Cannot set the mode of", to, errno);
  // fsync puts the copied bytes on disk before success is reported.
  if (::fsync(out.get()) != 0) return errorAt("Cannot write", to, errno);
  return std::nullopt;
}

// Declared ahead because copyFolder and copyNode call each other.
std::optional<Error> copyNode(const QByteArray& from, const QByteArray& to);

std::optional<Error> copyFolder(const QByteArray& from, const QByteArray& to, mode_t mode) {
  // Owner-writable while it fills; its own mode is set once everything is inside.
  if (::mkdir(to.constData(), 0700) != 0) return errorAt("Cannot create", to, errno);
  DIR* dir = ::opendir(from.constData());
  if (!dir) return errorAt("Cannot read", from, errno);
  // Names are collected and the stream closed before recursing, so open directory handles do not
  // pile up with depth.
  std::vector<QByteArray> names;
  while (dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const QByteArray& name : names) {
    if (auto error = copyNode(from + '/' + name, to + '/' + name)) return error;
  }
  // Set only after the contents, so a source folder without owner write permission still gets
  // filled.
  if (::chmod(to.constData(), mode & kKeptModeBits) != 0) return errorAt("Cannot set the mode of", to, errno);
  return std::nullopt;
}

std::optional<Error> copyNode(const QByteArray& from, const QByteArray& to) {
  struct stat info {};
  if (::lstat(from.constData(), &info) != 0) return errorAt("Cannot read", from, errno);
  if (S_ISDIR(info.st_mode)) return copyFolder(from, to, info.st_mode);
  if (S_ISREG(info.st_mode)) return copyFile(from, to, info.st_mode);
  if (S_ISLNK(info.st_mode)) {
    // A link's st_size is its target's length; PATH_MAX covers a link that reports 0, and the
    // extra byte holds the terminator.
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(from.constData(), target.data(), target.size());
    if (length < 0) return errorAt("Cannot read", from, errno);
    // A result that fills the whole buffer may be cut short, so it is refused.
    if (static_cast<size_t>(length) >= target.size()) return errorAt("Cannot read", from, ENAMETOOLONG);
    target[static_cast<size_t>(length)] = '\0';
    if (::symlink(target.data(), to.constData()) != 0) return errorAt("Cannot create", to, errno);
    return std::nullopt;
  }
  // Devices, pipes and sockets have no place in an application bundle.
  return errorAt("Not a file, folder or link:", from, EINVAL);
}

std::optional<Error> removeNode(const QByteArray& path) {
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) {
    // A path that is already gone counts as removed.
    return errno == ENOENT ? std::nullopt : std::optional(errorAt("Cannot remove", path, errno));
  }
  if (S_ISDIR(info.st_mode)) {
    // A read-only folder must become writable before its entries can go.
    if ((info.st_mode & S_IRWXU) != S_IRWXU) ::chmod(path.constData(), info.st_mode | S_IRWXU);
    DIR* dir = ::opendir(path.constData());
    if (!dir) return errorAt("Cannot remove", path, errno);
    std::vector<QByteArray> names;
    while (dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // Stops at the first failing entry and leaves the rest in place.
    for (const QByteArray& name : names) {
      if (auto error = removeNode(path + '/' + name)) return error;
    }
    if (::rmdir(path.constData()) != 0) return errorAt("Cannot remove", path, errno);
    return std::nullopt;
  }
  // Files, links and other nodes are unlinked; a link itself is removed, never its target.
  if (::unlink(path.constData()) != 0) return errorAt("Cannot remove", path, errno);
  return std::nullopt;
}

}  // namespace

// Treats a read-only file system like a denied permission.
bool FileTree::Error::isPermission() const { return code == EACCES || code == EPERM || code == EROFS; }

std::optional<Error> FileTree::copy(const QString& source, const QString& destination) {
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(destination);
  struct stat info {};
  // stat follows links here, so the source may be a link to a folder.
  if (::stat(from.constData(), &info) != 0) return errorAt("Cannot read", from, errno);
  if (!S_ISDIR(info.st_mode)) return errorAt("Not a folder:", from, ENOTDIR);
  // Whatever is already there is not ours to fill or to remove.
  if (::lstat(to.constData(), &info) == 0) return errorAt("Already exists:", to, EEXIST);
  // Read again because info may now hold the destination's lstat result.
  if (::stat(from.constData(), &info) != 0) return errorAt("Cannot read", from, errno);
  auto error = copyFolder(from, to, info.st_mode);
  // The partial copy is removed, and any error from that removal is dropped, so the copy's own
  // error is returned.
  if (error) removeNode(to);
  return error;
}

std::optional<Error> FileTree::replace(const QString& staged, const QString& destination) {
  const QByteArray from = QFile::encodeName(staged);
  const QByteArray to = QFile::encodeName(destination);
  struct stat info {};
  // With no destination yet, the staged tree is moved in, refusing to overwrite anything created
  // there in the meantime.
  if (::lstat(to.constData(), &info) != 0) {
    if (errno != ENOENT) return errorAt("Cannot replace", to, errno);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return std::nullopt;
    // EINVAL is taken to mean the file system lacks the flag; any other error is final.
    if (errno != EINVAL) return errorAt("Cannot move into place", to, errno);
    // A file system without RENAME_NOREPLACE: a plain rename, which cannot meet a tree here.
    if (::rename(from.constData(), to.constData()) == 0) return std::nullopt;
    return errorAt("Cannot move into place", to, errno);
  }
  // An existing destination is swapped with the staged tree in one step, after which the old tree
  // sits at the staged path.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) return std::nullopt;
  if (errno != EINVAL) return errorAt("Cannot replace", to, errno);
  // No atomic exchange on this file system: move the old tree aside, then the new one in.
  const QByteArray aside = from + ".old";
  if (::rename(to.constData(), aside.constData()) != 0) return errorAt("Cannot replace", to, errno);
  if (::rename(from.constData(), to.constData()) != 0) {
    const int code = errno;
    ::rename(aside.constData(), to.constData());
    return errorAt("Cannot replace", to, code);
  }
  // Moves the old tree to the staged path, the same outcome as the exchange; when that fails the
  // old tree is deleted instead.
  if (::rename(aside.constData(), from.constData()) != 0) return removeNode(aside);
  return std::nullopt;
}

std::optional<Error> FileTree::remove(const QString& path) { return removeNode(QFile::encodeName(path)); }

std::optional<Error> FileTree::makeFolders(const QString& path) {
  // Each prefix ending at a '/' or at the end is checked and created in turn; "/a/b" tries "/a",
  // then "/a/b".
  const QByteArray target = QFile::encodeName(QDir::cleanPath(path));
  for (qsizetype end = 1; end <= target.size(); ++end) {
    if (end < target.size() && target[end] != '/') continue;
    const QByteArray prefix = target.left(end);
    struct stat info {};
    if (::stat(prefix.constData(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return errorAt("Not a folder:", prefix, ENOTDIR);
      continue;
    }
    // EEXIST is tolerated for a folder that appears between the stat and the mkdir.
    if (::mkdir(prefix.constData(), 0755) != 0 && errno != EEXIST) return errorAt("Cannot create", prefix, errno);
  }
  return std::nullopt;
}

std::optional<QString> FileTree::makeSibling(const QString& path, Error* error) {
  const QFileInfo info(path);
  // A hidden name in the same folder keeps a later rename into place on one file system; mkdtemp
  // replaces the XXXXXX, giving a path such as "/x/.app.ab12Cd".
  QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    if (error) *error = errorAt("Cannot create a folder beside", QFile::encodeName(path), errno);
    return std::nullopt;
  }
  // mkdtemp filled the pattern in place, so it now holds the created path.
  return QFile::decodeName(pattern);
}

}  // namespace zq::platform
