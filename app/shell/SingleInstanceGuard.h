#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace zq {

namespace platform {
class Workspace;
}

// Keeps a second copy of the application from running: when another copy is found it is brought
// forward and this one asks to terminate.
class SingleInstanceGuard {
 public:
  SingleInstanceGuard() = delete;

  // Answers true when start-up goes on; false when another copy was found and activated and
  // `requestTermination` was called. Without `bundleIdentifier` (or with an empty one),
  // `mainBundleIdentifier` is looked for.
  static bool checkSingleInstance(platform::Workspace& workspace, const std::function<void()>& requestTermination,
                                  const std::optional<QString>& bundleIdentifier, const QString& mainBundleIdentifier,
                                  qint64 ownProcessIdentifier);
};

}  // namespace zq
