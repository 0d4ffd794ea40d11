/*
 * Copies the icon carried in a bundle into the icon folder under the data home, bounded in size.
 * The copy is skipped when the installed file already holds the same bytes.
 */
#include "installer/InstallerKit/ApplicationIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "installer/InstallerKit/AutostartEntry.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/foundation/Paths.h"

namespace zq::installer {

QString ApplicationIcon::path() {
  return QDir(platform::Paths::dataHome())
      .filePath(QStringLiteral("icons/hicolor/scalable/apps/") +
                QString::fromUtf8(platform::BuildInfo::kBundleIdentifier) + QStringLiteral(".svg"));
}

std::optional<QString> ApplicationIcon::install(const QString& bundle) {
  const QString source = QDir(bundle).filePath(QLatin1String(kInBundle));
  if (!QFileInfo(source).isFile()) return QStringLiteral("the bundle carries no icon at ") + source;
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("cannot read ") + source + QStringLiteral(": ") + file.errorString();
  // Reading one byte past the limit is enough to tell an oversized icon from one exactly at the
  // limit.
  const QByteArray icon = file.read(kMaxIconBytes + 1);
  if (icon.size() > kMaxIconBytes)
    return QStringLiteral("the bundle's icon is larger than %1 bytes").arg(kMaxIconBytes);
  QFile installed(path());
  // An installed icon with identical bytes means nothing is written and there is no error; a
  // missing or different file is replaced through AutostartEntry::write.
  if (installed.open(QIODevice::ReadOnly) && installed.read(kMaxIconBytes + 1) == icon) return std::nullopt;
  return AutostartEntry::write(path(), icon);
}

}  // namespace zq::installer
