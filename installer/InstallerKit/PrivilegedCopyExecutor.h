#pragma once

#include <QString>
#include <optional>

#include "installer/InstallerKit/InstallerError.h"
#include "installer/InstallerKit/InstallerOutput.h"
#include "platform/desktop/PrivilegeElevation.h"

namespace zq::installer {

// Copies the bundle with administrator rights: one elevated run of this program in its copy mode
// (PrivilegedCopyMode), the two paths as arguments of their own. Success means the destination
// now holds the payload's manifest, whatever the exit status said.
class PrivilegedCopyExecutor {
 public:
  PrivilegedCopyExecutor(platform::PrivilegeElevation& elevation, QString installerExecutable, InstallerOutput output);

  // Blocks until the copy has finished, including the time the authorization dialog is open.
  std::optional<InstallerError> copyApplication(const QString& from, const QString& to);

 private:
  platform::PrivilegeElevation& elevation_;
  QString installerExecutable_;
  InstallerOutput output_;
};

}  // namespace zq::installer
