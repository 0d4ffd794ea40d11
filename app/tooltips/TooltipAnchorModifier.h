#pragma once

#include <optional>

#include "app/tooltips/TooltipAnchorCaptureView.h"
#include "app/tooltips/TooltipAnchorID.h"

class QWidget;

namespace zq {

class TooltipAnchorRegistry;

// Marks a control as the guided-tooltip anchor `id`: it gets a TooltipAnchorCaptureView that keeps
// it registered, and TooltipAnchorPreferenceKey finds it with its frame. Main thread only.
class TooltipAnchorModifier {
 public:
  TooltipAnchorModifier() = delete;

  // Marks `widget` (or changes its identifier when it is marked already) and, when it shows
  // already, registers it at once. Registers with `registry`, else the shared registry.
  static TooltipAnchorCaptureView* apply(QWidget& widget, TooltipAnchorID id,
                                         TooltipAnchorRegistry* registry = nullptr);
  // The capture view of a marked widget, if any.
  static TooltipAnchorCaptureView* captureViewOf(const QWidget& widget);
  // The identifier a widget is marked with, if any.
  static std::optional<TooltipAnchorID> anchorOf(const QWidget& widget);
};

}  // namespace zq
