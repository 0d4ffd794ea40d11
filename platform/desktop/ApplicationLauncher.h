#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zq::platform {

// Starts a program detached from us (it outlives this process) by argument vector.
class ApplicationLauncher {
 public:
  struct Result {
    std::optional<qint64> pid;  // set when the program started
    QString error;              // why it did not
  };

  virtual ~ApplicationLauncher() = default;
  virtual Result startDetached(const QString& program, const QStringList& arguments) = 0;
};

}  // namespace zq::platform
