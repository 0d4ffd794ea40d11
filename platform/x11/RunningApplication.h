#pragma once

#include <QString>
#include <QtGlobal>

namespace zq::platform {

// A running application with a window on screen.
struct RunningApplication {
  qint64 processIdentifier = 0;
  QString bundleIdentifier;  // desktop-file ID style identifier; empty when none is known
  QString localizedName;     // empty when none is known
  QString executablePath;    // empty when the process cannot be inspected

  bool isValid() const { return processIdentifier > 0; }
  bool operator==(const RunningApplication&) const = default;
};

}  // namespace zq::platform
