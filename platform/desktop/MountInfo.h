#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace zq::platform {

// The mount table of /proc/<pid>/mountinfo, and which mount holds a file.
class MountInfo {
 public:
  struct Mount {
    QString mountPoint;  // unescaped
    QString fileSystemType;
    QString source;  // the device, e.g. /dev/loop0
    bool operator==(const Mount&) const = default;
  };

  static QList<Mount> parse(const QString& mountinfoText);
  // The mount with the longest mount point that holds `path` (an absolute, resolved path).
  static std::optional<Mount> mountHolding(const QList<Mount>& mounts, const QString& path);
  // A disk image: a loop device or an optical or compressed image file system. A disk, a network
  // share or a bind mount is never one.
  static bool isImage(const Mount& mount);
  static QString readOwn();  // /proc/self/mountinfo, empty when unreadable
};

}  // namespace zq::platform
