#pragma once

#include "platform/desktop/ApplicationLauncher.h"

namespace zq::platform {

// QProcess::startDetached in the home folder, with our standard output and error not inherited:
// a program that outlives us must not keep a pipe of whoever started us open.
class DetachedLauncher final : public ApplicationLauncher {
 public:
  Result startDetached(const QString& program, const QStringList& arguments) override;
};

}  // namespace zq::platform
