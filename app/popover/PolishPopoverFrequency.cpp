/*
 * Maps each frequency to its stored raw string and its display title. A raw string maps back by
 * scanning kAllPolishPopoverFrequencies for the first frequency whose raw value equals it exactly,
 * so raw values must stay distinct.
 */
#include "app/popover/PolishPopoverFrequency.h"

namespace zq {

QString rawValue(PolishPopoverFrequency frequency) {
  switch (frequency) {
    case PolishPopoverFrequency::always:
      return QStringLiteral("always");
    case PolishPopoverFrequency::minimal:
      return QStringLiteral("minimal");
    case PolishPopoverFrequency::never:
      return QStringLiteral("never");
  }
  // Reached only for a value outside the enum, which gives an empty string.
  return {};
}

QString displayTitle(PolishPopoverFrequency frequency) {
  switch (frequency) {
    case PolishPopoverFrequency::always:
      return QStringLiteral("Always");
    case PolishPopoverFrequency::minimal:
      return QStringLiteral("Minimal");
    case PolishPopoverFrequency::never:
      return QStringLiteral("Never");
  }
  return {};
}

std::optional<PolishPopoverFrequency> polishPopoverFrequencyFromRaw(const QString& raw) {
  for (PolishPopoverFrequency frequency : kAllPolishPopoverFrequencies) {
    if (rawValue(frequency) == raw) return frequency;
  }
  return std::nullopt;
}

}  // namespace zq
