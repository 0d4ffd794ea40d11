#pragma once

#include <QString>
#include <QStringList>

namespace zq::platform {

// Runs one program with administrator rights after the desktop's own authorization dialog. The
// program and its arguments travel as an argument vector, never through a shell.
class PrivilegeElevation {
 public:
  struct Result {
    bool started = false;  // false: the elevation tool itself could not be run
    int exitCode = 0;      // the tool's status: its own codes or the program's
    QString errorOutput;   // standard error, trimmed
    QString startError;    // why it could not be run
  };

  virtual ~PrivilegeElevation() = default;
  // Blocks until the program has finished, including the time the dialog is open.
  virtual Result run(const QString& program, const QStringList& arguments) = 0;
};

}  // namespace zq::platform
