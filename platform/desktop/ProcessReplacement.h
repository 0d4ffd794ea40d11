#pragma once

#include <QString>
#include <QStringList>

namespace zq::platform {

// Turns this process into another program (exec), for a last act that must not leave anything
// of ours running: after it nothing of this program is loaded or open.
class ProcessReplacement {
 public:
  virtual ~ProcessReplacement() = default;
  // Changes to `workingDirectory` and replaces this process with `program` (searched on PATH),
  // arguments passed as a vector. Returns only when that failed, with the reason.
  virtual QString replace(const QString& workingDirectory, const QString& program, const QStringList& arguments) = 0;
};

}  // namespace zq::platform
