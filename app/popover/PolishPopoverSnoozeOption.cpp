/*
 * Maps each snooze option to its stored raw value and its displayed title. It parses a raw value
 * back by matching it against the raw value of each option in kAllPolishPopoverSnoozeOptions, in
 * turn.
 */
#include "app/popover/PolishPopoverSnoozeOption.h"

namespace zq {

QString rawValue(PolishPopoverSnoozeOption option) {
  switch (option) {
    case PolishPopoverSnoozeOption::oneHour:
      return QStringLiteral("oneHour");
    case PolishPopoverSnoozeOption::oneDay:
      return QStringLiteral("oneDay");
    case PolishPopoverSnoozeOption::oneWeek:
      return QStringLiteral("oneWeek");
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

QString displayTitle(PolishPopoverSnoozeOption option) {
  switch (option) {
    case PolishPopoverSnoozeOption::oneHour:
      return QStringLiteral("1 hour");
    case PolishPopoverSnoozeOption::oneDay:
      return QStringLiteral("1 day");
    case PolishPopoverSnoozeOption::oneWeek:
      return QStringLiteral("1 week");
  }
  return {};
}

// Uses a case-sensitive exact match, so anything else, such as "OneHour", gives nullopt.
// runningSnooze then reads that as no snooze.
std::optional<PolishPopoverSnoozeOption> polishPopoverSnoozeOptionFromRaw(const QString& raw) {
  for (PolishPopoverSnoozeOption option : kAllPolishPopoverSnoozeOptions) {
    if (rawValue(option) == raw) return option;
  }
  return std::nullopt;
}

}  // namespace zq
