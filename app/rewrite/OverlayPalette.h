#pragma once

#include <QColor>
#include <QPalette>

namespace zq {

// The few colours the overlay windows paint with, from the application palette (Qt 6.4 has no
// colour scheme or accent role: the window colour's lightness tells dark mode, the highlight
// colour is the accent).
class OverlayPalette {
 public:
  OverlayPalette() = delete;

  static constexpr double kPanelOpacity = 0.92;
  static constexpr double kStrokeOpacity = 0.15;

  static bool isDark(const QPalette& palette);
  static QColor accent(const QPalette& palette);
  // The panel background: translucent where a compositing manager shows it, else opaque.
  static QColor panelFill(const QPalette& palette, bool translucent);
  static QColor panelStroke();
  static QColor primaryLabel(const QPalette& palette);
  static QColor secondaryLabel(const QPalette& palette);
  // The reveal's strong blue.
  static QColor systemBlue();
};

}  // namespace zq
