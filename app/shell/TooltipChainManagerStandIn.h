#pragma once

namespace zq {

// Stand-in for the guided-tour chain manager until guided tours exist: records cancellations.
class TooltipChainManagerStandIn {
 public:
  void cancelActiveChain() {
    ++cancelCallCount;
    hasActiveChain = false;
  }

  bool hasActiveChain = false;
  int cancelCallCount = 0;
};

}  // namespace zq
