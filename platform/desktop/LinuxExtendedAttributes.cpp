/*
 * Removes one extended attribute from a path, not from a link's target; returns 0 or errno.
 */
#include "platform/desktop/LinuxExtendedAttributes.h"

#include <sys/xattr.h>
#include <QFile>
#include <cerrno>

namespace zq::platform {

int LinuxExtendedAttributes::remove(const QString& path, const QByteArray& name) {
  return ::lremovexattr(QFile::encodeName(path).constData(), name.constData()) == 0 ? 0 : errno;
}

}  // namespace zq::platform
