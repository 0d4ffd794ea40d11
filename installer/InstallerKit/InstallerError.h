#pragma once

#include <QString>

namespace zq::installer {

// Why an installation or launch failed, as a value with a description a person can read.
class InstallerError {
 public:
  enum class Code {
    launchAgentRegistrationFailed,  // detail: why
    payloadNotFound,
    executableNotFound,
    launchFailed,               // detail: the whole description
    payloadInvalid,             // detail: what is wrong with the bundle
    installLocationConflict,    // detail: the two paths
    fileSystem,                 // detail: the whole description
    privilegedExecutionFailed,  // detail: why
    authorizationDenied,
    privilegedCommandFailed,  // detail: what the copy reported
    destinationNotOurs,       // detail: the destination path
  };

  InstallerError(Code code, QString detail = {}) : code_(code), detail_(std::move(detail)) {}

  Code code() const { return code_; }
  const QString& detail() const { return detail_; }
  QString readableDescription() const;
  // The same text: our errors have one description.
  QString localizedDescription() const { return readableDescription(); }
  bool operator==(const InstallerError&) const = default;

 private:
  Code code_;
  QString detail_;
};

}  // namespace zq::installer
