#pragma once

#include <QString>

class QWidget;

namespace zq {

// The one place the polish button's panels ask for hover help, so the bubbles can come from the
// tooltip library once it has them. Placement is always below, with the bubble's own insets and
// width, and no delay.
class PopoverHoverHelp {
 public:
  PopoverHoverHelp() = delete;

  static void attach(QWidget& control, const QString& text);
  static QString text(const QWidget& control);
  // Bubbles of the controls inside stay within this widget.
  static void makeContainer(QWidget& widget);
  // Hides the bubble shown, if any.
  static void hide();
};

}  // namespace zq
