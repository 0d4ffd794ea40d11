#pragma once

namespace zq {

// Stand-in for the overlay engine until the review window exists: there is never a review window.
class OverlayEngineStandIn {
 public:
  bool isDiffWindowVisible() const { return diffWindowVisible; }
  bool diffWindowVisible = false;
};

}  // namespace zq
