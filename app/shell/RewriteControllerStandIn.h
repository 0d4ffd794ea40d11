#pragma once

#include <optional>

#include "platform/x11/RunningApplication.h"

namespace zq {

// Stand-in for the rewrite controller until the rewrite pipeline exists: only remembers the
// application a rewrite would go back to.
class RewriteControllerStandIn {
 public:
  // The caller has already filtered out this application's own activation outside onboarding.
  void updateLastTargetApp(const platform::RunningApplication& application) { lastTargetApp = application; }

  std::optional<platform::RunningApplication> lastTargetApp;
};

}  // namespace zq
