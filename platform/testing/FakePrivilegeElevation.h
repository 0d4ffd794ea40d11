#pragma once

#include <QList>
#include <functional>

#include "platform/desktop/PrivilegeElevation.h"

namespace zq::platform::testing {

// Records every elevated run as its argument vector and answers from a script (by default: the
// tool ran and the program exited with 0). `perform` stands for the program running with rights.
class FakePrivilegeElevation final : public PrivilegeElevation {
 public:
  std::function<Result(const QString& program, const QStringList& arguments)> perform;
  QList<QStringList> runs;  // program first, then its arguments

  Result run(const QString& program, const QStringList& arguments) override {
    runs << (QStringList{program} + arguments);
    if (perform) return perform(program, arguments);
    Result result;
    result.started = true;
    return result;
  }
};

}  // namespace zq::platform::testing
