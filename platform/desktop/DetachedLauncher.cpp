/*
 * Sets up a QProcess and launches it with startDetached, reporting either the new process id or
 * QProcess's error string.
 */
#include "platform/desktop/DetachedLauncher.h"

#include <QProcess>

#include "platform/foundation/Paths.h"

namespace zq::platform {

ApplicationLauncher::Result DetachedLauncher::startDetached(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(Paths::home());
  // All three standard streams go to the null device, so the child holds none of ours.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  Result result;
  qint64 pid = 0;
  if (process.startDetached(&pid)) {
    result.pid = pid;
  } else {
    result.error = process.errorString();
  }
  return result;
}

}  // namespace zq::platform
