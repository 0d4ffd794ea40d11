/*
 * Resolves a stored colour against a palette each time it is needed. A role colour is read from
 * the palette's Active group, while a pair picks dark_ or light_ by the window colour's lightness.
 * In both cases the stored opacity multiplies the alpha.
 */
#include "app/ui/DynamicColor.h"

#include <QGuiApplication>

namespace zq {
namespace {
constexpr int kDarkWindowLightnessBelow = 128;
}

DynamicColor::DynamicColor(const QColor& fixed) : light_(fixed), dark_(fixed) {}

DynamicColor::DynamicColor(const QColor& light, const QColor& dark) : light_(light), dark_(dark) {}

DynamicColor DynamicColor::fromRole(QPalette::ColorRole role, qreal opacity) {
  DynamicColor colour;
  colour.kind_ = Kind::Role;
  colour.role_ = role;
  colour.opacity_ = opacity;
  return colour;
}

QColor DynamicColor::rgb(int red, int green, int blue, qreal alpha) {
  QColor colour(red, green, blue);
  colour.setAlphaF(alpha);
  return colour;
}

bool DynamicColor::isDark(const QPalette& palette) {
  return palette.color(QPalette::Active, QPalette::Window).lightness() < kDarkWindowLightnessBelow;
}

QColor DynamicColor::resolve(const QPalette& palette) const {
  QColor colour = kind_ == Kind::Role ? palette.color(QPalette::Active, role_) : (isDark(palette) ? dark_ : light_);
  // For example, a pair colour with alpha 0.92 and an opacity of 0.5 resolves to an alpha of 0.46.
  colour.setAlphaF(colour.alphaF() * opacity_);
  return colour;
}

QColor DynamicColor::resolve() const { return resolve(QGuiApplication::palette()); }

DynamicColor DynamicColor::withOpacity(qreal opacity) const {
  DynamicColor colour = *this;
  // Opacities multiply, so calling withOpacity(0.5) twice leaves a quarter of the alpha.
  colour.opacity_ *= opacity;
  return colour;
}

}  // namespace zq
