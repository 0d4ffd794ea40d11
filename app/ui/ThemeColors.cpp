/*
 * Builds the shared warm colours as pairs of variants; each accessor makes its colour once in a
 * function-local static and returns a reference to it.
 */
#include "app/ui/ThemeColors.h"

namespace zq {
namespace {

// Both variants take the same alpha, so inkBorder is 0.15 in either.
DynamicColor ink(qreal alpha) {
  return DynamicColor(DynamicColor::rgb(77, 52, 4, alpha), DynamicColor::rgb(242, 218, 170, alpha));
}

}  // namespace

const DynamicColor& ThemeColors::inkPrimary() {
  static const DynamicColor colour = ink(0.95);
  return colour;
}

const DynamicColor& ThemeColors::inkSecondary() {
  static const DynamicColor colour = ink(0.7);
  return colour;
}

const DynamicColor& ThemeColors::inkStrong() {
  static const DynamicColor colour = ink(1.0);
  return colour;
}

const DynamicColor& ThemeColors::inkBorder() {
  static const DynamicColor colour = ink(0.15);
  return colour;
}

const DynamicColor& ThemeColors::highlightFill() {
  static const DynamicColor colour(DynamicColor::rgb(255, 170, 0, 0.15), DynamicColor::rgb(255, 212, 128, 0.15));
  return colour;
}

}  // namespace zq
