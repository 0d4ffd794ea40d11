#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zq {

// How often the polish button may appear after a drag-selection. Stored by its raw value.
enum class PolishPopoverFrequency { always, minimal, never };

inline constexpr std::array<PolishPopoverFrequency, 3> kAllPolishPopoverFrequencies = {
    PolishPopoverFrequency::always, PolishPopoverFrequency::minimal, PolishPopoverFrequency::never};

QString rawValue(PolishPopoverFrequency frequency);
QString displayTitle(PolishPopoverFrequency frequency);
// Exact, case-sensitive match of a raw value; anything else gives nothing.
std::optional<PolishPopoverFrequency> polishPopoverFrequencyFromRaw(const QString& raw);

}  // namespace zq
