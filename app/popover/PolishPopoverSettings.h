#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

#include "app/popover/PolishPopoverFrequency.h"
#include "app/popover/PolishPopoverPrimaryButtonStyle.h"
#include "app/popover/PolishPopoverSnoozeOption.h"
#include "app/popover/PolishPopoverSnoozeState.h"

namespace zq::platform {
class Preferences;
}

namespace zq {

// The polish button's three settings in the user defaults: reads that fall back to the default
// for anything unusable (and write nothing back), the snooze with its expiry, and the test of a
// running snooze from values already read. Main thread only.
class PolishPopoverSettings {
 public:
  static const QString kFrequencyKey;     // "zq.polishPopoverFrequency"
  static const QString kSnoozeOptionKey;  // "zq.polishPopoverSnoozeOption"
  static const QString kSnoozeUntilKey;   // "zq.polishPopoverSnoozeUntil"
  static const QString kButtonStyleKey;   // "zq.polishPopoverButtonStyle"
  static constexpr qint64 kOneHourSeconds = 3600;
  static constexpr int kOneWeekDays = 7;

  PolishPopoverSettings() = delete;

  static PolishPopoverFrequency currentFrequency(const platform::Preferences& preferences);
  static PolishPopoverPrimaryButtonStyle currentButtonStyle(const platform::Preferences& preferences);

  // The running snooze, if any; a stale or unusable one is removed (the option key first).
  static std::optional<PolishPopoverSnoozeState> loadSnoozeState(const QDateTime& now,
                                                                 platform::Preferences& preferences);
  // Starts a snooze measured from now: an hour is 3600 s, a day or a week adds calendar days in
  // `zone` (so a day across a daylight-saving change lasts 23 or 25 hours).
  static void storeSnooze(PolishPopoverSnoozeOption option, const QDateTime& now, platform::Preferences& preferences,
                          const QTimeZone& zone = QTimeZone::systemTimeZone());
  // The option of a running snooze from a raw option string and its end in seconds since 1970;
  // writes nothing.
  static std::optional<PolishPopoverSnoozeOption> activeSnoozeOption(const QString& rawOption, double untilSeconds,
                                                                     const QDateTime& now);
  // Ends a snooze early.
  static void clearSnooze(platform::Preferences& preferences);
};

}  // namespace zq
