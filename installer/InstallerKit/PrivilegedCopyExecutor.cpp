/*
 * Runs the installer's own executable through the elevation service in copy mode and turns the way
 * that run ended into an installer error. It then checks the outcome itself by comparing the
 * bundle manifests at both paths, because the exit status alone is not taken as proof. Each step
 * is written to the output's record sink.
 */
#include "installer/InstallerKit/PrivilegedCopyExecutor.h"

#include "installer/InstallerKit/BundleManifest.h"
#include "installer/InstallerKit/PrivilegedCopyMode.h"
#include "platform/desktop/PkexecElevation.h"

namespace zq::installer {

PrivilegedCopyExecutor::PrivilegedCopyExecutor(platform::PrivilegeElevation& elevation, QString installerExecutable,
                                               InstallerOutput output)
    : elevation_(elevation), installerExecutable_(std::move(installerExecutable)), output_(std::move(output)) {}

std::optional<InstallerError> PrivilegedCopyExecutor::copyApplication(const QString& from, const QString& to) {
  using Code = InstallerError::Code;
  output_.record(QStringLiteral("[PrivilegedCopyExecutor] Starting privileged copy from %1 to %2").arg(from, to));
  output_.record(QStringLiteral("[PrivilegedCopyExecutor] Executing the copy with administrator privileges"));
  // The option and both paths go in as separate list entries, so neither path is split or
  // reinterpreted on the way. The call returns only when the elevated run has ended.
  const auto result =
      elevation_.run(installerExecutable_, {QString::fromLatin1(PrivilegedCopyMode::kOption), from, to});
  // Not started means the elevated program never ran at all, and the start error text becomes the
  // error's message.
  if (!result.started) {
    output_.record(QStringLiteral("[PrivilegedCopyExecutor] pkexec could not be started: ") + result.startError);
    return InstallerError(Code::privilegedExecutionFailed, result.startError);
  }
  if (result.exitCode != 0) {
    // An empty error output still yields a message. For example, exit status 7 with nothing on the
    // error stream gives "exited with status 7".
    const QString message = result.errorOutput.isEmpty() ? QStringLiteral("exited with status %1").arg(result.exitCode)
                                                         : result.errorOutput;
    output_.record(QStringLiteral("[PrivilegedCopyExecutor] Privileged copy failed with status %1: %2")
                       .arg(result.exitCode)
                       .arg(message));
    // pkexec's own statuses tell a dismissed dialog from a refusal; anything else is the copy's.
    if (result.exitCode == platform::PkexecElevation::kDismissed) return InstallerError(Code::authorizationDenied);
    if (result.exitCode == platform::PkexecElevation::kNotAuthorized) {
      return InstallerError(Code::privilegedExecutionFailed, message);
    }
    return InstallerError(Code::privilegedCommandFailed, message);
  }
  // A status of 0 proves nothing about the destination, which may still hold an older bundle.
  const auto payload = BundleManifest::read(from);
  const auto installed = BundleManifest::read(to);
  // After exit 0, failure still follows when either manifest cannot be read or the two differ. For
  // example, an older bundle left at `to` carries a different manifest and fails here.
  if (!payload.manifest || !installed.manifest || *payload.manifest != *installed.manifest) {
    output_.record(QStringLiteral(
        "[PrivilegedCopyExecutor] Copy verification failed - destination does not hold the payload's bundle"));
    return InstallerError(Code::privilegedCommandFailed,
                          QStringLiteral("the destination does not hold the new bundle"));
  }
  output_.record(QStringLiteral("[PrivilegedCopyExecutor] Successfully copied application to ") + to);
  return std::nullopt;
}

}  // namespace zq::installer
