#pragma once

#include <QString>
#include <QUuid>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ax/Element.h"

namespace zq {

// The record of one write into another application, consulted by every follow-up step of that
// write (re-selection, verification, highlight) so none of them acts on another application,
// field or selection. Made by one write, shared by its steps and by the highlight's retry check.
// Main thread only: every reference is held and dropped there.
class ApplyRestorationContext {
 public:
  QUuid id = QUuid::createUuid();
  QString method;
  int64_t targetPid = 0;
  std::optional<QString> targetBundleId;
  ax::ElementRef focusedElement;
  // Each only ever goes from false to true.
  bool isCancelled = false;
  bool isCompleted = false;
  bool didAttemptRestoration = false;
};

using ApplyRestorationContextRef = std::shared_ptr<ApplyRestorationContext>;

}  // namespace zq
