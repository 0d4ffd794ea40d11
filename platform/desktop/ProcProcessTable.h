#pragma once

#include "platform/desktop/ProcessTable.h"

namespace zq::platform {

// The process table read from /proc. Signals go through a pidfd that is opened and then checked
// against the noted start time, so a pid the kernel handed to a new process in between is never
// hit.
class ProcProcessTable final : public ProcessTable {
 public:
  explicit ProcProcessTable(QString procRoot = QStringLiteral("/proc"));

  QList<ProcessInfo> userProcesses() override;
  std::optional<ProcessInfo> process(qint64 pid) override;
  bool signal(const ProcessInfo& process, Signal signal) override;
  qint64 ownPid() const override;

 private:
  // The process when it is alive and belongs to this user.
  std::optional<ProcessInfo> read(qint64 pid) const;

  QString root_;
};

}  // namespace zq::platform
