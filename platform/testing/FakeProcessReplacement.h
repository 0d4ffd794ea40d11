#pragma once

#include <QList>

#include "platform/desktop/ProcessReplacement.h"

namespace zq::platform::testing {

// Records the exec it was asked for and "fails" with `failure` (empty: pretends it happened and
// returns, which a real exec never does).
class FakeProcessReplacement final : public ProcessReplacement {
 public:
  struct Call {
    QString workingDirectory;
    QStringList argv;  // program first
  };
  QList<Call> calls;
  QString failure;

  QString replace(const QString& workingDirectory, const QString& program, const QStringList& arguments) override {
    calls << Call{workingDirectory, QStringList{program} + arguments};
    return failure;
  }
};

}  // namespace zq::platform::testing
