/*
 * Maps each button style to its stored raw value, its accessible segment title and its card
 * segment label. It parses a raw value back by comparing it with the raw value of each style in
 * kAllPolishPopoverButtonStyles, in order.
 */
#include "app/popover/PolishPopoverPrimaryButtonStyle.h"

namespace zq {

QString rawValue(PolishPopoverPrimaryButtonStyle style) {
  switch (style) {
    case PolishPopoverPrimaryButtonStyle::polishWriting:
      return QStringLiteral("polishWriting");
    case PolishPopoverPrimaryButtonStyle::polish:
      return QStringLiteral("polish");
    case PolishPopoverPrimaryButtonStyle::iconOnly:
      return QStringLiteral("iconOnly");
  }
  // Reached only for a value outside the three enumerators. It yields an empty string.
  return {};
}

QString displayTitle(PolishPopoverPrimaryButtonStyle style) {
  switch (style) {
    case PolishPopoverPrimaryButtonStyle::polishWriting:
      return QStringLiteral("Polish Writing");
    case PolishPopoverPrimaryButtonStyle::polish:
      return QStringLiteral("Polish");
    case PolishPopoverPrimaryButtonStyle::iconOnly:
      return QStringLiteral("Icon Only");
  }
  return {};
}

QString segmentLabel(PolishPopoverPrimaryButtonStyle style) {
  switch (style) {
    case PolishPopoverPrimaryButtonStyle::polishWriting:
      return QStringLiteral("Full");
    case PolishPopoverPrimaryButtonStyle::polish:
      return QStringLiteral("Compact");
    case PolishPopoverPrimaryButtonStyle::iconOnly:
      return QStringLiteral("Icon Only");
  }
  return {};
}

// Uses exact, case-sensitive comparison, so "Polish" or " polish" gives nullopt.
// currentButtonStyle then falls back to polishWriting.
std::optional<PolishPopoverPrimaryButtonStyle> polishPopoverButtonStyleFromRaw(const QString& raw) {
  for (PolishPopoverPrimaryButtonStyle style : kAllPolishPopoverButtonStyles) {
    if (rawValue(style) == raw) return style;
  }
  return std::nullopt;
}

}  // namespace zq
