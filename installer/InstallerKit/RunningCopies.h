#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "platform/desktop/ProcessTable.h"

namespace zq::installer {

// Which processes are running copies of Zenquill. A name proves nothing (anyone can call a
// program "Zenquill"); a copy is the process that holds the application's per-user lock, or one
// whose program lies in a "Zenquill.app" bundle whose manifest names the application.
class RunningCopies {
 public:
  using LockHolder = std::function<std::optional<qint64>()>;

  RunningCopies(platform::ProcessTable& processes, LockHolder lockHolder);

  QList<platform::ProcessInfo> find();
  // Whether `executable` lies inside a bundle of the application.
  static bool isInApplicationBundle(const QString& executable);

 private:
  platform::ProcessTable& processes_;
  LockHolder lockHolder_;
};

}  // namespace zq::installer
