/*
 * Removes each named download attribute from the bundle folder and folds the errno of every
 * removal into one outcome.
 */
#include "installer/InstallerKit/Quarantine.h"

#include <cerrno>
#include <cstring>

namespace zq::installer {

const QList<QByteArray>& Quarantine::attributeNames() {
  static const QList<QByteArray> names{"user.xdg.origin.url", "user.xdg.referrer.url"};
  return names;
}

// Any real removal makes the result cleared. ENODATA or ENOTSUP only counts as absent. The first
// other errno stops the loop and fails, even when an earlier name was already removed.
Quarantine::Result Quarantine::clear(platform::ExtendedAttributes& attributes, const QString& bundlePath) {
  bool removed = false;
  int absentCode = 0;
  for (const QByteArray& name : attributeNames()) {
    const int code = attributes.remove(bundlePath, name);
    if (code == 0) {
      removed = true;
    } else if (code == ENODATA || code == ENOTSUP) {
      // Never set, or a file system without user attributes: nothing to remove either way.
      absentCode = code;
    } else {
      return {Result::Kind::failed, code, QString::fromLocal8Bit(std::strerror(code))};
    }
  }
  if (removed) return {Result::Kind::cleared, 0, {}};
  // When every name was absent, the errno of the last absent name is the one reported.
  return {Result::Kind::absent, absentCode, QString::fromLocal8Bit(std::strerror(absentCode))};
}

}  // namespace zq::installer
