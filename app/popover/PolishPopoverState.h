#pragma once

#include <QPointF>
#include <QString>
#include <optional>

#include "platform/ax/Element.h"

namespace zq {

// A drag-release that may bring the polish button up for the selection it made.
struct PendingDragTrigger {
  double mouseUpTime = 0;  // seconds on the monotonic clock
  std::optional<QPointF> mouseUpLocation;
  double expiresAt = 0;
  std::optional<QString> boundSelectionSignature;
  std::optional<double> axSelectionFirstSeenTime;
};

// What the watcher and the panels share about the selection and the button. Points are in the
// placement space (origin at the bottom left of the main screen, y upwards); times in seconds on
// the monotonic clock. Signatures hold selected text: memory only.
struct PolishPopoverState {
  std::optional<QString> lastSelectionSignature;
  std::optional<QString> dismissedSelectionSignature;
  std::optional<QString> stableSelectionSignature;
  double stableSelectionTime = 0;
  bool lastMouseButtonsDown = false;
  ax::ElementRef lastKnownFocusedElement;
  std::optional<QPointF> mouseDownStartLocation;
  double mouseDragMaxDistance = 0;
  std::optional<QPointF> lastMouseUpLocation;
  std::optional<QString> lastShownTelemetryToken;
  std::optional<QPointF> lockedAnchorPoint;
  std::optional<double> lastPopoverShownTime;
  std::optional<PendingDragTrigger> pendingDragTrigger;
};

}  // namespace zq
