#include "installer/InstallerKit/StartMarker.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace zq::installer {

bool StartMarker::write(const QString& path, const QByteArray& text) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) return false;
  // Made with O_EXCL under a random name, then renamed over the marker: rename(2) replaces the
  // name itself, so a link put there in the meantime is replaced, never written through.
  QTemporaryFile staged(path + QStringLiteral(".XXXXXX"));
  if (!staged.open()) return false;
  staged.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  if (staged.write(text) != text.size() || !staged.flush()) return false;
  if (::rename(QFile::encodeName(staged.fileName()).constData(), name.constData()) != 0) return false;
  staged.setAutoRemove(false);
  return true;
}

}  // namespace zq::installer
