#include "platform/desktop/PkexecElevation.h"

#include <QProcess>

namespace zq::platform {

PrivilegeElevation::Result PkexecElevation::run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(QStringLiteral("pkexec"));
  // pkexec takes the program as its first non-option argument and passes everything after it on
  // untouched; the program path is absolute, so it can never be read as an option of pkexec.
  process.setArguments(QStringList{program} + arguments);
  process.setStandardOutputFile(QProcess::nullDevice());
  Result result;
  process.start();
  if (!process.waitForStarted()) {
    result.startError = process.errorString();
    return result;
  }
  result.started = true;
  // No time limit: the authorization dialog stays open as long as the person needs.
  process.waitForFinished(-1);
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.errorOutput = QString::fromUtf8(process.readAllStandardError()).trimmed();
  return result;
}

}  // namespace zq::platform
