/*
 * ProcessReplacement done with chdir and execvp, so a successful call never returns.
 */
#pragma once

#include "platform/desktop/ProcessReplacement.h"

namespace zq::platform {

class ExecProcessReplacement final : public ProcessReplacement {
 public:
  QString replace(const QString& workingDirectory, const QString& program, const QStringList& arguments) override;
};

}  // namespace zq::platform
