#pragma once

#include <QList>
#include <functional>

#include "platform/desktop/ApplicationLauncher.h"

namespace zq::platform::testing {

// Records every start as its argument vector; `start` decides the outcome (by default a new pid
// from a counter).
class FakeApplicationLauncher final : public ApplicationLauncher {
 public:
  std::function<Result(const QString& program, const QStringList& arguments)> start;
  QList<QStringList> launches;  // program first, then its arguments

  Result startDetached(const QString& program, const QStringList& arguments) override {
    launches << (QStringList{program} + arguments);
    if (start) return start(program, arguments);
    return Result{++nextPid_, {}};
  }

 private:
  qint64 nextPid_ = 5000;
};

}  // namespace zq::platform::testing
