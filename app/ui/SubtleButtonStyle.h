#pragma once

#include <QtGlobal>

namespace zq {

// The quiet secondary button: the label in the primary colour over a faint rounded fill of the
// same colour. A value; `StyledButton` paints it. Every number it shows comes from the functions
// below.
struct SubtleButtonStyle {
  bool isActive = false;
  qreal verticalPadding = 4;
  qreal horizontalPadding = 16;
  qreal cornerRadius = 5;
  qreal idleOpacity = 0.05;
  qreal hoverOpacity = 0.08;
  qreal pressedOpacity = 0.1;

  static constexpr qreal kDisabledBackgroundOpacity = 0.03;
  // An active (toggled-on) button never shows less than these.
  static constexpr qreal kActiveIdleOpacity = 0.12;
  static constexpr qreal kActiveHoverOpacity = 0.14;
  static constexpr qreal kActivePressedOpacity = 0.18;
  static constexpr qreal kDisabledOpacity = 0.1;

  // Opacity of the primary colour behind the label.
  qreal backgroundOpacity(bool enabled, bool pressed, bool hovered) const;
  // Opacity of the primary colour of the label itself.
  static qreal labelOpacity(bool enabled);
  // Opacity of the whole button, label and background together.
  static qreal buttonOpacity(bool enabled);

  bool operator==(const SubtleButtonStyle&) const = default;
};

}  // namespace zq
