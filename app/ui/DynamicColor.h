#pragma once

#include <QColor>
#include <QPalette>

namespace zq {

// A colour that follows the desktop's light or dark look: it is resolved against a palette each
// time it is painted, so a widget that keeps one changes with the theme without being rebuilt.
// It is a fixed colour, a light/dark pair, or a role of the palette at an opacity.
class DynamicColor {
 public:
  // Transparent.
  DynamicColor() = default;
  // The same colour in both looks. Implicit, so a plain QColor can be passed where one is expected.
  DynamicColor(const QColor& fixed);  // NOLINT(google-explicit-constructor)
  DynamicColor(const QColor& light, const QColor& dark);
  static DynamicColor fromRole(QPalette::ColorRole role, qreal opacity = 1.0);
  // Red, green and blue of 255 with an alpha fraction, as colour tables give them.
  static QColor rgb(int red, int green, int blue, qreal alpha);

  // Linux has no named appearances and Qt 6.4 no colour-scheme query: a palette is dark exactly
  // when its window colour has a lightness below 128.
  static bool isDark(const QPalette& palette);

  QColor resolve(const QPalette& palette) const;
  // Against the application palette.
  QColor resolve() const;
  // This colour with its alpha multiplied by `opacity`.
  DynamicColor withOpacity(qreal opacity) const;

  bool operator==(const DynamicColor&) const = default;

 private:
  enum class Kind { Pair, Role };
  Kind kind_ = Kind::Pair;
  QColor light_ = QColor(0, 0, 0, 0);
  QColor dark_ = QColor(0, 0, 0, 0);
  QPalette::ColorRole role_ = QPalette::WindowText;
  qreal opacity_ = 1.0;
};

}  // namespace zq
