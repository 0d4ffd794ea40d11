/*
 * Builds each colour from a palette role; secondary is window text at kSecondaryOpacity.
 */
#include "app/ui/SystemColors.h"

namespace zq {

DynamicColor SystemColors::primary() { return DynamicColor::fromRole(QPalette::WindowText); }

DynamicColor SystemColors::secondary() { return DynamicColor::fromRole(QPalette::WindowText, kSecondaryOpacity); }

DynamicColor SystemColors::accent() { return DynamicColor::fromRole(QPalette::Highlight); }

}  // namespace zq
