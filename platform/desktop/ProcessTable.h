#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace zq::platform {

// One process of the current user. A pid alone is not an identity (the kernel reuses it); the
// pid together with its start time is.
struct ProcessInfo {
  qint64 pid = 0;
  quint64 startTime = 0;  // clock ticks after boot, as the kernel reports it
  QString executable;     // absolute path of the running program; empty when unreadable
  QString name;           // the kernel's short command name
  bool operator==(const ProcessInfo&) const = default;
};

// The running processes of this user, and signals to them.
class ProcessTable {
 public:
  enum class Signal { Terminate, Kill };

  virtual ~ProcessTable() = default;
  // Every live process of the current user (zombies are gone already).
  virtual QList<ProcessInfo> userProcesses() = 0;
  // The live process with this pid, whoever it is now.
  virtual std::optional<ProcessInfo> process(qint64 pid) = 0;
  // Sends the signal only while `process` is still the same process (pid and start time); answers
  // whether it was delivered. A pid that now names another process is never signalled.
  virtual bool signal(const ProcessInfo& process, Signal signal) = 0;
  virtual qint64 ownPid() const = 0;
};

}  // namespace zq::platform
