#include "platform/desktop/MountInfo.h"

#include <QFile>
#include <QStringList>

namespace zq::platform {
namespace {

// Largest mount table we read; a real one is a few kilobytes.
constexpr qint64 kMaxMountInfoBytes = 4 * 1024 * 1024;

// The kernel writes space, tab, newline and backslash in paths as three-digit octal escapes.
QString unescape(const QString& field) {
  const QByteArray bytes = field.toUtf8();
  QByteArray out;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\\' && i + 3 < bytes.size()) {
      bool ok = false;
      const int value = bytes.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    out += bytes[i];
  }
  return QString::fromUtf8(out);
}

bool holds(const QString& mountPoint, const QString& path) {
  if (mountPoint == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
  return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

}  // namespace

QList<MountInfo::Mount> MountInfo::parse(const QString& text) {
  QList<Mount> mounts;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // id parent major:minor root mount-point options [optional fields...] - type source options
    const QStringList fields = line.split(QLatin1Char(' '));
    const qsizetype separator = fields.indexOf(QStringLiteral("-"), 6);
    if (fields.size() < 7 || separator < 0 || separator + 2 >= fields.size()) continue;
    mounts << Mount{unescape(fields[4]), fields[separator + 1], unescape(fields[separator + 2])};
  }
  return mounts;
}

std::optional<MountInfo::Mount> MountInfo::mountHolding(const QList<Mount>& mounts, const QString& path) {
  std::optional<Mount> best;
  for (const Mount& mount : mounts) {
    // A later mount on the same point hides the earlier one, so ">=" keeps the last.
    if (holds(mount.mountPoint, path) && (!best || mount.mountPoint.size() >= best->mountPoint.size())) best = mount;
  }
  return best;
}

bool MountInfo::isImage(const Mount& mount) {
  static const QStringList imageTypes{QStringLiteral("iso9660"), QStringLiteral("udf"), QStringLiteral("squashfs")};
  return mount.source.startsWith(QLatin1String("/dev/loop")) || imageTypes.contains(mount.fileSystemType);
}

QString MountInfo::readOwn() {
  QFile file(QStringLiteral("/proc/self/mountinfo"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.read(kMaxMountInfoBytes));
}

}  // namespace zq::platform
