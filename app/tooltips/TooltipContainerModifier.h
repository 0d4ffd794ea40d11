#pragma once

#include <QRectF>
#include <optional>

class QWidget;

namespace zq {

namespace platform {
class Screens;
}

// Marks a widget as a container of hover help: a control inside it whose bubble is placed
// automatically, with no screen to go by, goes by the container's bounds instead.
class TooltipContainerModifier {
 public:
  TooltipContainerModifier() = delete;

  static void apply(QWidget& widget);
  static bool isContainer(const QWidget& widget);
  // The nearest marked widget from `widget` up, as a rectangle in the placement space (origin
  // bottom-left of the main screen, y up); none without one or when it is empty.
  static std::optional<QRectF> containerBounds(const QWidget& widget, const platform::Screens& screens);
};

}  // namespace zq
