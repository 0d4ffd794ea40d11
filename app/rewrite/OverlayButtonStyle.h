#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPalette>

namespace zq {

// The look of the "No text selected" panel's buttons: prominent ones filled with the accent,
// the others with a faint fill of the label colour.
struct OverlayButtonStyle {
  static constexpr int kPaddingVertical = 6;
  static constexpr int kPaddingHorizontal = 12;
  static constexpr int kCornerRadius = 6;
  static constexpr int kFontPixelSize = 13;
  static constexpr double kPressedOpacity = 0.8;

  bool isProminent = false;
  bool isEnabled = true;

  QColor backgroundColor(const QPalette& palette, bool pressed) const;
  QColor foregroundColor(const QPalette& palette) const;
  // Of the whole button.
  double opacity() const { return isEnabled ? 1.0 : 0.6; }
  static QFont font(const QFont& base);
  static QMargins padding() {
    return QMargins(kPaddingHorizontal, kPaddingVertical, kPaddingHorizontal, kPaddingVertical);
  }
};

}  // namespace zq
