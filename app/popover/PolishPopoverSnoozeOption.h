#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zq {

// How long the polish button stays away after the person snoozes it. Stored by its raw value.
enum class PolishPopoverSnoozeOption { oneHour, oneDay, oneWeek };

inline constexpr std::array<PolishPopoverSnoozeOption, 3> kAllPolishPopoverSnoozeOptions = {
    PolishPopoverSnoozeOption::oneHour, PolishPopoverSnoozeOption::oneDay, PolishPopoverSnoozeOption::oneWeek};

QString rawValue(PolishPopoverSnoozeOption option);
QString displayTitle(PolishPopoverSnoozeOption option);
std::optional<PolishPopoverSnoozeOption> polishPopoverSnoozeOptionFromRaw(const QString& raw);

}  // namespace zq
