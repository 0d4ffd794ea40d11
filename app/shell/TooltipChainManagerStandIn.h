#pragma once

#include <QString>
#include <QStringList>

namespace zq {

// Stand-in for the guided-tour chain manager until guided tours exist: records cancellations and
// started tours.
class TooltipChainManagerStandIn {
 public:
  void cancelActiveChain() {
    ++cancelCallCount;
    hasActiveChain = false;
  }

  // A new tour of `stepCount` steps becomes the active one.
  void startChain(const QString& name, int stepCount) {
    startedChains << QStringLiteral("%1 (%2)").arg(name).arg(stepCount);
    hasActiveChain = true;
  }

  bool hasActiveChain = false;
  int cancelCallCount = 0;
  QStringList startedChains;
};

}  // namespace zq
