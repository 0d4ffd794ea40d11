/*
 * Takes the file name of the first Exec argument, dropping any folder part.
 */
#include "platform/desktop/DesktopEntry.h"

#include <QFileInfo>

namespace zq::platform {

QString DesktopEntry::executableName() const {
  if (arguments.isEmpty()) return {};
  return QFileInfo(arguments.first()).fileName();
}

}  // namespace zq::platform
