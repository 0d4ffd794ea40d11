/*
 * Unit tests for the popover's stored settings, selection signature and geometry, using plain
 * Preferences and fixed inputs. Settings read from Preferences fall back to defaults on malformed
 * values and write nothing back. A snooze is stored as an option string plus an end in seconds
 * since epoch, and loading it removes stale or incomplete pairs. The signature tests cover
 * trimming, cutting by grapheme clusters and number formatting. The geometry tests pin the widths
 * and the placement of the bar and the controls card.
 */
#include <gtest/gtest.h>

#include "app/popover/PolishPopoverGeometry.h"
#include "app/popover/PolishPopoverSettings.h"
#include "app/popover/PolishPopoverSignature.h"
#include "platform/foundation/Preferences.h"

namespace zq {
namespace {

using Settings = PolishPopoverSettings;
// A fixed UTC instant used as the current time in every snooze test.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

TEST(PolishPopoverSettings, UnusableStoredValuesReadAsTheDefaults) {
  struct Row {
    std::optional<platform::PreferenceValue> frequency;
    PolishPopoverFrequency expected;
  };
  // Only the exact lower-case names are accepted: "Never", a trailing space and an integer all
  // read as always.
  const Row rows[] = {{std::nullopt, PolishPopoverFrequency::always},
                      {QStringLiteral("minimal"), PolishPopoverFrequency::minimal},
                      {QStringLiteral("never"), PolishPopoverFrequency::never},
                      {QStringLiteral("Never"), PolishPopoverFrequency::always},
                      {QStringLiteral("minimal "), PolishPopoverFrequency::always},
                      {qint64(2), PolishPopoverFrequency::always}};
  for (const Row& row : rows) {
    platform::Preferences preferences;
    if (row.frequency) preferences.set(Settings::kFrequencyKey, *row.frequency);
    EXPECT_EQ(Settings::currentFrequency(preferences), row.expected);
    EXPECT_EQ(preferences.value(Settings::kFrequencyKey), row.frequency) << "nothing is written back";
  }
  platform::Preferences preferences;
  // An integer or an empty string as the button style both read as polishWriting.
  for (const platform::PreferenceValue& value :
       {platform::PreferenceValue(qint64(1)), platform::PreferenceValue(QString())}) {
    preferences.set(Settings::kButtonStyleKey, value);
    EXPECT_EQ(Settings::currentButtonStyle(preferences), PolishPopoverPrimaryButtonStyle::polishWriting);
  }
  preferences.setString(Settings::kButtonStyleKey, QStringLiteral("iconOnly"));
  EXPECT_EQ(Settings::currentButtonStyle(preferences), PolishPopoverPrimaryButtonStyle::iconOnly);
}

TEST(PolishPopoverSettings, ReadingASnoozeKeepsARunningOneAndRemovesStaleOnes) {
  // The current time as fractional seconds, the same unit as the stored snooze end.
  const double now = kNow.toMSecsSinceEpoch() / 1000.0;
  struct Row {
    const char* name;
    std::optional<QString> option;
    std::optional<double> until;
    bool running;
    bool keysRemain;
  };
  // A snooze runs only if the end is strictly after now and the option is known. Each row that
  // fails removes both keys, except a lone end of 0, which is left in place.
  const Row rows[] = {
      {"running", QStringLiteral("oneDay"), now + 60, true, true},
      {"ends exactly now", QStringLiteral("oneDay"), now, false, false},
      {"only the option", QStringLiteral("oneHour"), std::nullopt, false, false},
      {"option with an end of 0", QStringLiteral("oneHour"), 0.0, false, false},
      {"only an end", std::nullopt, now + 60, false, false},
      {"unknown option", QStringLiteral("twoDays"), now + 60, false, false},
      {"an end of 0 alone stays", std::nullopt, 0.0, false, true},
  };
  for (const Row& row : rows) {
    platform::Preferences preferences;
    if (row.option) preferences.setString(Settings::kSnoozeOptionKey, *row.option);
    if (row.until) preferences.setDouble(Settings::kSnoozeUntilKey, *row.until);
    EXPECT_EQ(Settings::loadSnoozeState(kNow, preferences).has_value(), row.running) << row.name;
    const bool anyKey =
        preferences.contains(Settings::kSnoozeOptionKey) || preferences.contains(Settings::kSnoozeUntilKey);
    EXPECT_EQ(anyKey, row.keysRemain) << row.name;
  }
}

TEST(PolishPopoverSettings, ASnoozeEndsAfterAnHourOrWholeCalendarDays) {
  const QTimeZone berlin("Europe/Berlin");
  ASSERT_TRUE(berlin.isValid());
  // The night the clocks go forward in 2026: a day from the evening before lasts 23 hours.
  const QDateTime beforeChange(QDate(2026, 3, 28), QTime(22, 0), berlin);
  struct Row {
    PolishPopoverSnoozeOption option;
    QDateTime from;
    qint64 seconds;
  };
  // Day options count calendar days in the given zone: across the clock change one day is 23 h and
  // a week is 167 h, while an hour is always 3600 s.
  const Row rows[] = {{PolishPopoverSnoozeOption::oneHour, beforeChange, 3600},
                      {PolishPopoverSnoozeOption::oneDay, beforeChange, 23 * 3600},
                      {PolishPopoverSnoozeOption::oneDay, kNow, 24 * 3600},
                      {PolishPopoverSnoozeOption::oneWeek, beforeChange, 7 * 24 * 3600 - 3600}};
  for (const Row& row : rows) {
    platform::Preferences preferences;
    Settings::storeSnooze(row.option, row.from, preferences, berlin);
    EXPECT_EQ(preferences.stringValue(Settings::kSnoozeOptionKey), rawValue(row.option));
    const double until = *preferences.doubleValue(Settings::kSnoozeUntilKey);
    // The stored end is truncated to whole seconds before the difference is taken.
    EXPECT_EQ(qint64(until) - row.from.toSecsSinceEpoch(), row.seconds) << rawValue(row.option).toStdString();
  }
  // A shorter snooze replaces a longer one.
  platform::Preferences preferences;
  // This call and the next use the default zone instead of the one passed above.
  Settings::storeSnooze(PolishPopoverSnoozeOption::oneWeek, kNow, preferences);
  Settings::storeSnooze(PolishPopoverSnoozeOption::oneHour, kNow, preferences);
  // The second store overwrites the first, so the end is now plus 3600 s rather than a week.
  EXPECT_EQ(Settings::loadSnoozeState(kNow, preferences)->until, kNow.addSecs(3600));
}

TEST(PolishPopoverSettings, TheDisplayTestReadsWithoutRemoving) {
  const double now = kNow.toMSecsSinceEpoch() / 1000.0;
  // Works on the raw option string and end, so no Preferences are involved and nothing can be
  // removed. An end one second past, or an empty option, gives nullopt.
  EXPECT_EQ(Settings::activeSnoozeOption("oneWeek", now + 1, kNow), PolishPopoverSnoozeOption::oneWeek);
  EXPECT_EQ(Settings::activeSnoozeOption("oneWeek", now - 1, kNow), std::nullopt);
  EXPECT_EQ(Settings::activeSnoozeOption("", now + 1, kNow), std::nullopt);
}

TEST(PolishPopoverSignature, TrimsCutsToTwoHundredCharactersAndAddsTheRange) {
  // Surrounding whitespace is trimmed, then the range is appended as text|start|end.
  EXPECT_EQ(PolishPopoverSignature::selectionSignature(QStringLiteral("  Hello world\n"), 10, 14),
            QStringLiteral("Hello world|10|14"));
  // Missing text leaves an empty text part before the range.
  EXPECT_EQ(PolishPopoverSignature::selectionSignature(std::nullopt, 0, 0), QStringLiteral("|0|0"));
  // Two hundred grapheme clusters, a family emoji counting as one.
  const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString long1 = family + QString(250, u'a');
  // The family emoji is several UTF-16 units but one cluster, so 1 + 250 clusters are cut to the
  // emoji plus 199 letters.
  EXPECT_EQ(PolishPopoverSignature::selectionSignature(long1, 0, 1),
            family + QString(199, u'a') + QStringLiteral("|0|1"));
  EXPECT_EQ(PolishPopoverSignature::telemetryToken(QStringLiteral("a|0|1"), 12.3), QStringLiteral("a|0|1|12.3"));
  // The duration is printed with the shortest digits that round-trip, so 0.1 + 0.2 keeps all of
  // its digits.
  EXPECT_EQ(PolishPopoverSignature::telemetryToken(QStringLiteral("a|0|1"), 0.1 + 0.2),
            QStringLiteral("a|0|1|0.30000000000000004"));
}

TEST(PolishPopoverGeometry, WidthsFollowTheStyle) {
  using G = PolishPopoverGeometry;
  EXPECT_EQ(G::contentWidth(PolishPopoverPrimaryButtonStyle::iconOnly), 75);
  EXPECT_EQ(G::panelWidth(PolishPopoverPrimaryButtonStyle::iconOnly), 235);
  const double text = G::textWidth(QStringLiteral("Polish Writing"));
  // Text width is always rounded up to a whole number.
  EXPECT_EQ(text, std::ceil(text));
  EXPECT_EQ(G::contentWidth(PolishPopoverPrimaryButtonStyle::polishWriting), text + 55);
  // The shorter polish label gives a narrower content than polishWriting's text + 55.
  EXPECT_LT(G::contentWidth(PolishPopoverPrimaryButtonStyle::polish), text + 55);
}

TEST(PolishPopoverGeometry, TheFrameStaysInsideTheVisibleFrameAndFlipsNearTheBottom) {
  using G = PolishPopoverGeometry;
  const auto icon = PolishPopoverPrimaryButtonStyle::iconOnly;  // 235 wide
  const QRectF screen(0, 40, 1440, 860);                        // a panel at the bottom
  struct Row {
    const char* name;
    QRectF visible;
    QPointF anchor;
    QRectF frame;
  };
  // Each frame is 235 by 190 with x = anchor - 117.5, clamped to 10 inside each side; the right
  // edge wins on a narrow screen, giving -45. Normally y = anchor - 125, but for an anchor at 174,
  // 49 would fall under bottom + 10 = 50, so y = anchor - 65 = 109; an anchor at 175 gives exactly
  // 50.
  const Row rows[] = {
      {"centred below", screen, {700, 500}, {700 - 117.5, 375, 235, 190}},
      {"left edge", screen, {20, 500}, {10, 375, 235, 190}},
      {"right edge", screen, {1430, 500}, {1440 - 245, 375, 235, 190}},
      {"narrow screen: the right edge wins", QRectF(0, 0, 200, 800), {100, 500}, {200 - 245, 375, 235, 190}},
      {"134 above the bottom: above the anchor", screen, {700, 40 + 134}, {700 - 117.5, 174 - 65, 235, 190}},
      {"135 above the bottom: below", screen, {700, 40 + 135}, {700 - 117.5, 40 + 10, 235, 190}},
  };
  for (const Row& row : rows) EXPECT_EQ(G::popoverFrame(row.visible, icon, row.anchor), row.frame) << row.name;
  // The controls panel hangs from the ellipsis button; a style change keeps the centre.
  const QRectF bar(100, 500, 235, 190);
  // x = 100 + 75 - 45 = 130 and y = 500 - 179 = 321, where 75 is icon-only's content width; the
  // card is 440 by 344.
  EXPECT_EQ(G::controlsFrame(bar, icon), QRectF(100 + 75 - 45, 500 - 179, 440, 344));
  // recentred changes only the width, keeping the centre x and the y.
  const QRectF wider = G::recentred(bar, PolishPopoverPrimaryButtonStyle::polishWriting);
  EXPECT_DOUBLE_EQ(wider.center().x(), bar.center().x());
  EXPECT_EQ(wider.y(), bar.y());
}

}  // namespace
}  // namespace zq
