#pragma once

#include "platform/desktop/PrivilegeElevation.h"

namespace zq::platform {

// Elevation through polkit's pkexec. Its own statuses: 126 when the person dismissed the dialog,
// 127 when authorization could not be obtained (not authorized, no authentication agent); any
// other status is the program's.
class PkexecElevation final : public PrivilegeElevation {
 public:
  static constexpr int kDismissed = 126;
  static constexpr int kNotAuthorized = 127;

  Result run(const QString& program, const QStringList& arguments) override;
};

}  // namespace zq::platform
