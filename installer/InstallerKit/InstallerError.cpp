/*
 * Turns each error code into the sentence a person reads, joining in the detail for the codes that
 * carry one.
 */
#include "installer/InstallerKit/InstallerError.h"

namespace zq::installer {

// Each named code returns from its own case: launchFailed and fileSystem answer their detail
// unchanged, while the others put a fixed sentence before it or ignore it.
QString InstallerError::readableDescription() const {
  switch (code_) {
    case Code::launchAgentRegistrationFailed:
      return QStringLiteral("Failed to register Zenquill launch agent: ") + detail_;
    case Code::payloadNotFound:
      return QStringLiteral("Zenquill.app payload could not be located.");
    case Code::executableNotFound:
      return QStringLiteral("Unable to determine the Zenquill executable for launch.");
    case Code::launchFailed:
      return detail_;
    case Code::payloadInvalid:
      return QStringLiteral("Zenquill.app payload is not a usable application bundle: ") + detail_;
    case Code::installLocationConflict:
      return QStringLiteral("Zenquill.app payload and the install destination lie one inside the other: ") + detail_;
    case Code::fileSystem:
      return detail_;
    case Code::privilegedExecutionFailed:
      return QStringLiteral("Failed to execute privileged copy: ") + detail_;
    case Code::authorizationDenied:
      return QStringLiteral("Administrator authorization was denied.");
    case Code::privilegedCommandFailed:
      // With no detail the sentence ends in a full stop rather than a dangling colon.
      return detail_.isEmpty() ? QStringLiteral("Privileged copy operation did not complete successfully.")
                               : QStringLiteral("Privileged copy operation did not complete successfully: ") + detail_;
    // The detail, the destination path, opens the sentence through %1.
    case Code::destinationNotOurs:
      return QStringLiteral(
                 "%1 is not a Zenquill bundle, so it was left as it is. Move it elsewhere (or remove it) "
                 "and run the installer again.")
          .arg(detail_);
  }
  // Reached only by a code value outside the named ones, since every case returns.
  return detail_;
}

}  // namespace zq::installer
