#pragma once

namespace zq {

// Stand-in for the per-application strategy window until the settings windows exist: counts the
// times it was asked to show.
class BundleIDManagementWindowControllerStandIn {
 public:
  void show() { ++showCount; }

  int showCount = 0;
};

}  // namespace zq
