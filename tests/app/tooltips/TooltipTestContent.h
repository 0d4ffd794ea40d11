#pragma once

#include <QCoreApplication>
#include <QStringList>

#include "app/tooltips/TooltipContent.h"

namespace zq::tooltiptest {

// A content of `count` pages titled "Page 1", "Page 2", … with the given step flags.
inline TooltipContent pages(int count, bool hasPreviousStep = false, bool hasNextStep = false) {
  TooltipContent content;
  for (int i = 1; i <= count; ++i) {
    content.pages.append(TooltipPage{QUuid::createUuid(), QStringLiteral("Page %1").arg(i),
                                     QStringLiteral("What page %1 explains.").arg(i), std::nullopt});
  }
  content.hasPreviousStep = hasPreviousStep;
  content.hasNextStep = hasNextStep;
  content.totalGlobalSteps = count;
  return content;
}

// Lets posted events (layout requests, deferred deletes) run.
inline void turnLoop() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace zq::tooltiptest
