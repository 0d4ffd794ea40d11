#pragma once

#include <QString>
#include <optional>

namespace zq::platform {

// Whole folder trees: copied with their file modes and with symbolic links as links, and swapped
// into place in one step, so a reader sees the old tree or the new one, never half of one.
class FileTree {
 public:
  struct Error {
    int code = 0;     // errno
    QString message;  // what failed, on which path, and why
    // Lacking rights, rather than something being wrong: another user's folder, a read-only
    // file system.
    bool isPermission() const;
  };

  // Copies `source` (a folder) to `destination`, which must not exist. Permission bits are kept
  // (set-user-ID and set-group-ID bits are not: a copy made with more rights must not grant
  // them); files other than folders, regular files and links are refused. On failure whatever
  // was created is removed again.
  static std::optional<Error> copy(const QString& source, const QString& destination);
  // Puts the tree at `staged` in place of `destination` in one rename; the tree that was there
  // ends up at `staged` (nothing ends up there when the destination did not exist).
  static std::optional<Error> replace(const QString& staged, const QString& destination);
  // Removes a tree without following links.
  static std::optional<Error> remove(const QString& path);
  // Creates a folder and any missing folder above it (mode 0755).
  static std::optional<Error> makeFolders(const QString& path);
  // Makes a new empty folder beside `path`, named after it with a random suffix and hidden.
  static std::optional<QString> makeSibling(const QString& path, Error* error);
};

}  // namespace zq::platform
