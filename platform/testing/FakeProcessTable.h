#pragma once

#include <QList>
#include <functional>
#include <map>
#include <utility>

#include "platform/desktop/ProcessTable.h"

namespace zq::platform::testing {

// A scripted process table. By default a process quits on either signal; onSignal replaces that
// (a process that ignores SIGTERM, one whose pid is reused while we wait, ...).
class FakeProcessTable final : public ProcessTable {
 public:
  using SignalHandler = std::function<void(FakeProcessTable&, const ProcessInfo&, Signal)>;

  // Adds a process; its start time is the next one of a rising counter unless given.
  ProcessInfo add(qint64 pid, QString executable, QString name = {}, quint64 startTime = 0) {
    ProcessInfo info{pid, startTime ? startTime : ++clock_, std::move(executable), std::move(name)};
    processes_[pid] = info;
    return info;
  }
  void exit(qint64 pid) { processes_.erase(pid); }
  void setOnSignal(SignalHandler handler) { onSignal_ = std::move(handler); }
  // Every signal delivered, in order.
  const QList<std::pair<qint64, Signal>>& delivered() const { return delivered_; }
  void setOwnPid(qint64 pid) { ownPid_ = pid; }

  QList<ProcessInfo> userProcesses() override {
    QList<ProcessInfo> all;
    for (const auto& [pid, info] : processes_) all << info;
    return all;
  }
  std::optional<ProcessInfo> process(qint64 pid) override {
    auto it = processes_.find(pid);
    return it == processes_.end() ? std::nullopt : std::optional(it->second);
  }
  bool signal(const ProcessInfo& target, Signal which) override {
    auto it = processes_.find(target.pid);
    if (it == processes_.end() || it->second.startTime != target.startTime) return false;
    delivered_ << std::pair{target.pid, which};
    if (onSignal_) {
      onSignal_(*this, target, which);
    } else {
      processes_.erase(it);
    }
    return true;
  }
  qint64 ownPid() const override { return ownPid_; }

 private:
  std::map<qint64, ProcessInfo> processes_;
  SignalHandler onSignal_;
  QList<std::pair<qint64, Signal>> delivered_;
  quint64 clock_ = 1000;
  qint64 ownPid_ = 1;
};

}  // namespace zq::platform::testing
