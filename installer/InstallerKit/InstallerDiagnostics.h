#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/SerialQueue.h"

namespace zq::installer {

// The installer's lasting report: lines appended, each with the moment it was written, to a
// plain-text log. Records come from any thread and keep their order; writing happens on a queue
// of its own, so a record never waits for the disk. A log that cannot be written loses the
// record and nothing else: logging never fails an installation.
class InstallerDiagnostics {
 public:
  // How long the program waits at its exit for records still queued.
  static constexpr platform::Millis kDrainTimeout{2000};

  InstallerDiagnostics(QString logPath, std::function<QDateTime()> clock);
  InstallerDiagnostics(const InstallerDiagnostics&) = delete;
  InstallerDiagnostics& operator=(const InstallerDiagnostics&) = delete;

  void record(const QString& message);
  // Waits until every record made so far is written, at most `timeout`; answers whether it was.
  bool drain(platform::Millis timeout = kDrainTimeout);
  const QString& logPath() const { return logPath_; }

 private:
  void write(const QString& message);

  QString logPath_;
  std::function<QDateTime()> clock_;
  platform::SerialQueue queue_;
};

}  // namespace zq::installer
