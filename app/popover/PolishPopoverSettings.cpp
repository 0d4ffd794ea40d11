/*
 * Reads and writes the polish button's frequency, button style and snooze in the preferences.
 * Frequency and style reads fall back to always and polishWriting when the value is missing or
 * unknown. A snooze is stored as two keys: the option's raw value and its end in seconds since
 * 1970. runningSnooze decides from both whether the snooze still runs. loadSnoozeState removes
 * both keys when it does not, and activeSnoozeOption applies the same test to values the caller
 * already read.
 */
#include "app/popover/PolishPopoverSettings.h"

#include "platform/foundation/Preferences.h"

namespace zq {

const QString PolishPopoverSettings::kFrequencyKey = QStringLiteral("zq.polishPopoverFrequency");
const QString PolishPopoverSettings::kSnoozeOptionKey = QStringLiteral("zq.polishPopoverSnoozeOption");
const QString PolishPopoverSettings::kSnoozeUntilKey = QStringLiteral("zq.polishPopoverSnoozeUntil");
const QString PolishPopoverSettings::kButtonStyleKey = QStringLiteral("zq.polishPopoverButtonStyle");

namespace {

// Divides milliseconds since the epoch by 1000, so fractions of a second survive: 1500 ms gives
// 1.5.
double secondsSince1970(const QDateTime& time) { return double(time.toMSecsSinceEpoch()) / 1000.0; }

// The running snooze of values already read; nothing when it has ended or cannot be read.
std::optional<PolishPopoverSnoozeState> runningSnooze(const std::optional<QString>& rawOption, double untilSeconds,
                                                      const QDateTime& now) {
  // A missing option, or an end of 0 or below, means no snooze. This includes the 0 that
  // storeSnooze writes for an invalid date.
  if (!rawOption || untilSeconds <= 0) return std::nullopt;
  const std::optional<PolishPopoverSnoozeOption> option = polishPopoverSnoozeOptionFromRaw(*rawOption);
  if (!option) return std::nullopt;
  // Rebuilds the end in UTC from the stored seconds, dropping anything below a millisecond.
  const QDateTime until = QDateTime::fromMSecsSinceEpoch(qint64(untilSeconds * 1000.0), QTimeZone::utc());
  // The end itself counts as expired: with an end of 1000.0 and now at exactly 1000 s, the snooze
  // is over.
  if (secondsSince1970(now) >= untilSeconds) return std::nullopt;
  return PolishPopoverSnoozeState{*option, until};
}

}  // namespace

PolishPopoverFrequency PolishPopoverSettings::currentFrequency(const platform::Preferences& preferences) {
  const std::optional<QString> raw = preferences.stringValue(kFrequencyKey);
  return raw ? polishPopoverFrequencyFromRaw(*raw).value_or(PolishPopoverFrequency::always)
             : PolishPopoverFrequency::always;
}

PolishPopoverPrimaryButtonStyle PolishPopoverSettings::currentButtonStyle(const platform::Preferences& preferences) {
  const std::optional<QString> raw = preferences.stringValue(kButtonStyleKey);
  return raw ? polishPopoverButtonStyleFromRaw(*raw).value_or(PolishPopoverPrimaryButtonStyle::polishWriting)
             : PolishPopoverPrimaryButtonStyle::polishWriting;
}

std::optional<PolishPopoverSnoozeState> PolishPopoverSettings::loadSnoozeState(const QDateTime& now,
                                                                               platform::Preferences& preferences) {
  const std::optional<QString> rawOption = preferences.stringValue(kSnoozeOptionKey);
  const double until = preferences.doubleValue(kSnoozeUntilKey).value_or(0);
  if (std::optional<PolishPopoverSnoozeState> state = runningSnooze(rawOption, until, now)) return state;
  // Removes only values that were present. When neither key was stored, nothing is written, so
  // reading with no snooze leaves the preferences untouched.
  if (rawOption || until > 0) {
    preferences.remove(kSnoozeOptionKey);
    preferences.remove(kSnoozeUntilKey);
  }
  return std::nullopt;
}

void PolishPopoverSettings::storeSnooze(PolishPopoverSnoozeOption option, const QDateTime& now,
                                        platform::Preferences& preferences, const QTimeZone& zone) {
  // The option is written even when the end turns out invalid. The 0 end then makes the next
  // loadSnoozeState remove both keys.
  preferences.setString(kSnoozeOptionKey, rawValue(option));
  QDateTime until;
  switch (option) {
    case PolishPopoverSnoozeOption::oneHour:
      // An hour is a fixed 3600 s added to now, whatever the time zone.
      until = now.addSecs(kOneHourSeconds);
      break;
    case PolishPopoverSnoozeOption::oneDay:
      // Converts to `zone` first so that addDays keeps the local wall-clock time: 9:00 today ends
      // at 9:00 tomorrow in that zone.
      until = now.toTimeZone(zone).addDays(1);
      break;
    case PolishPopoverSnoozeOption::oneWeek:
      until = now.toTimeZone(zone).addDays(kOneWeekDays);
      break;
  }
  if (until.isValid()) {
    preferences.setDouble(kSnoozeUntilKey, secondsSince1970(until));
  } else {
    // No such date in the calendar: an end of 0 reads as no snooze.
    preferences.setInteger(kSnoozeUntilKey, 0);
  }
}

std::optional<PolishPopoverSnoozeOption> PolishPopoverSettings::activeSnoozeOption(const QString& rawOption,
                                                                                   double untilSeconds,
                                                                                   const QDateTime& now) {
  if (rawOption.isEmpty()) return std::nullopt;
  const std::optional<PolishPopoverSnoozeState> state = runningSnooze(rawOption, untilSeconds, now);
  // Returns only the option and drops the end time.
  return state ? std::optional(state->option) : std::nullopt;
}

void PolishPopoverSettings::clearSnooze(platform::Preferences& preferences) {
  preferences.remove(kSnoozeOptionKey);
  preferences.remove(kSnoozeUntilKey);
}

}  // namespace zq
