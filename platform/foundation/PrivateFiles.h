#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace zq::platform {

// Zenquill's folders and files hold the person's texts and settings, so they are readable by the
// owner only (folders 0700, files 0600) whatever the umask, and ones left more open by an earlier
// build are tightened at start.
class PrivateFiles {
 public:
  // Creates the folder, and any missing folder above it, owner-only; an existing folder itself is
  // tightened to 0700 (folders above it are left as they are). Answers whether it exists after.
  static bool makeFolder(const QString& folder);
  // Creates an empty owner-only file unless one exists; an existing one loses group and other
  // access. Answers whether the file exists after.
  static bool makeFile(const QString& path);
  // Takes group and other access away from an existing file or folder (no-op when missing;
  // symbolic links are left alone).
  static void restrict(const QString& path);
  // Each existing folder becomes 0700 and every file directly inside it owner-only.
  static void tightenExisting(const QStringList& folders);
  // Writes the whole file through a temporary file that replaces it (a reader never sees half a
  // file), owner-only from the start, creating its folder with makeFolder. Answers why it failed.
  static std::optional<QString> saveAtomically(const QString& path, const QByteArray& bytes);
  // Copies a file byte for byte into a new owner-only file (never over an existing one) and
  // flushes it to disk. Answers why it failed, in the system's words; a partial copy is removed.
  static std::optional<QString> copyNew(const QString& from, const QString& to);
};

}  // namespace zq::platform
