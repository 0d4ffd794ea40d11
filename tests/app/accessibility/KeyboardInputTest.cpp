/*
 * Checks how KeyboardInput turns requests into key events, which a fake synthesizer records with
 * posting times taken from a manually advanced scheduler. A single press posts a key-down and then
 * a key-up, and both carry the same flags. Typed text is split into chunks of at most 512 UTF-16
 * units. Each chunk is posted as a flagless key-down carrying the text, followed by a bare key-up,
 * and a cut is moved back so that no surrogate pair or CR LF is split. Reselection walks back with
 * Shift-Left per character for short text, or Shift-Option-Left per word from 300 characters,
 * paces its presses, and consults a continue check before each press.
 */
#include <gtest/gtest.h>

#include "app/accessibility/KeyboardInput.h"
#include "platform/testing/FakeKeyboardSynth.h"
#include "platform/testing/ManualScheduler.h"

using zq::KeyboardInput;
using zq::platform::KeyboardSynth;
using zq::platform::testing::FakeKeyboardSynth;
using zq::platform::testing::ManualScheduler;
using Flag = KeyboardSynth::Flag;
using Key = KeyboardSynth::Key;
using Event = KeyboardSynth::Event;
using Outcome = KeyboardInput::ReselectOutcome;

namespace {

// The fake synthesizer is built on the scheduler and KeyboardInput on the fake, so these members
// must stay in this order: members are initialized in declaration order.
class KeyboardInputTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  FakeKeyboardSynth keys{&scheduler};
  KeyboardInput keyboard{keys};
};

// Paste is Command-V and backspace is the Delete key with no flags; each press records its down
// and then its up, in call order.
TEST_F(KeyboardInputTest, KeyPressesCarryTheirFlagsOnDownAndUp) {
  keyboard.postKey(Key::C, Flag::Command);
  keyboard.pressPaste();
  keyboard.pressBackspace();
  const QList<Event> expected = {
      {Key::C, Flag::Command, true, {}},  {Key::C, Flag::Command, false, {}}, {Key::V, Flag::Command, true, {}},
      {Key::V, Flag::Command, false, {}}, {Key::Delete, 0, true, {}},         {Key::Delete, 0, false, {}},
  };
  EXPECT_EQ(keys.events(), expected);
}

// Two events in all means the unmakeable V contributes neither its down nor its up, while the
// backspace still posts its own pair.
TEST_F(KeyboardInputTest, AnEventThatCannotBeMadeLeavesItsPartner) {
  keys.setUnavailableKeys({Key::V});
  keyboard.pressPaste();
  keyboard.pressBackspace();
  EXPECT_EQ(keys.events().size(), 2);
}

TEST_F(KeyboardInputTest, TextIsTypedIn512UnitChunksEachFollowedByABareKeyUp) {
  keyboard.typeText(QString());
  EXPECT_TRUE(keys.events().isEmpty()) << "an empty text posts nothing";

  // With 1000 units the split is 512 + 488; a key-down carries key 0, no flags and the chunk text,
  // and the key-up after it has no text.
  const QString thousand(1000, QLatin1Char('x'));
  keyboard.typeText(thousand);
  const QList<Event> events = keys.events();
  ASSERT_EQ(events.size(), 4);
  EXPECT_EQ(events[0], (Event{0, 0, true, thousand.left(512)}));
  EXPECT_EQ(events[1], (Event{0, 0, false, {}}));
  EXPECT_EQ(events[2], (Event{0, 0, true, thousand.mid(512)}));
  EXPECT_EQ(events[3], (Event{0, 0, false, {}}));
  EXPECT_EQ(events[2].text.size(), 488);
  EXPECT_EQ(keys.posted().last().at, keys.posted().first().at) << "no wait between chunks";
}

TEST_F(KeyboardInputTest, AChunkNeverEndsInsideASurrogatePair) {
  // Units 512 and 513 (1-based) form one emoji; half of it cannot be typed.
  const QString text = QString(511, QLatin1Char('x')) + QStringLiteral("\U0001F600") + QStringLiteral("yz");
  // A cut at 512 would fall after the high surrogate, so the first chunk stops at 511, the whole
  // emoji opens the second chunk, and the two chunks joined give back the input.
  keyboard.typeText(text);
  const QList<Event> events = keys.events();
  ASSERT_EQ(events.size(), 4);
  EXPECT_EQ(events[0].text.size(), 511);
  EXPECT_EQ(events[2].text, QStringLiteral("\U0001F600yz"));
  EXPECT_EQ(events[0].text + events[2].text, text);
}

TEST_F(KeyboardInputTest, AChunkNeverEndsBetweenCarriageReturnAndLineFeed) {
  // Units 512 and 513 (1-based) are one line break; cut apart they would type two.
  const QString text = QString(511, QLatin1Char('x')) + QStringLiteral("\r\nyz");
  // As with surrogates, the cut moves back one unit to 511 so that the CR LF pair opens the second
  // chunk.
  keyboard.typeText(text);
  const QList<Event> events = keys.events();
  ASSERT_EQ(events.size(), 4);
  EXPECT_EQ(events[0].text, QString(511, QLatin1Char('x')));
  EXPECT_EQ(events[2].text, QStringLiteral("\r\nyz"));

  // A lone CR at the cut, or a CR LF that fits, is left as it is.
  keys.clear();
  // Here the CR is unit 512 and the LF is absent, so the cut stays at 512.
  const QString lone = QString(511, QLatin1Char('x')) + QStringLiteral("\ryz");
  keyboard.typeText(lone);
  ASSERT_EQ(keys.events().size(), 4);
  EXPECT_EQ(keys.events()[0].text.size(), 512);
  keys.clear();
  // Here CR LF sits at units 511 and 512, wholly inside the first chunk, so nothing moves.
  const QString fits = QString(510, QLatin1Char('x')) + QStringLiteral("\r\nyz");
  keyboard.typeText(fits);
  ASSERT_EQ(keys.events().size(), 4);
  EXPECT_EQ(keys.events()[0].text.size(), 512);
}

// Builds count words w0, w1, … joined by single spaces, then pads with trailing spaces up to
// minimumCharacters. For example, words(40, 300) is 149 units of words (20 for w0–w9, 90 for
// w10–w39, plus 39 spaces) padded to exactly 300, which reaches the word threshold while still
// holding 40 words.
QString words(int count, int minimumCharacters = 0) {
  QStringList list;
  for (int i = 0; i < count; ++i) list << QStringLiteral("w%1").arg(i);
  QString text = list.join(' ');
  while (text.size() < minimumCharacters) text.append(QLatin1Char(' '));
  return text;
}

TEST_F(KeyboardInputTest, ReselectionCountsCharactersBelow300AndWordsFrom300) {
  struct Case {
    const char* name;
    QString text;
    int characterPresses;
    int wordPresses;
  };
  // The accent makes six units count as five characters. The 302 units of white space are in word
  // mode but hold no words, so nothing is pressed. 5000 words are capped at 1000 presses, and
  // empty text presses nothing yet still completes.
  const Case cases[] = {
      {"combining accent is one character", QStringLiteral("he\u0301llo"), 5, 0},
      {"299 characters", QString(299, QLatin1Char('a')), 299, 0},
      {"300 characters of 40 words", words(40, 300), 0, 40},
      {"300 characters of white space", QString(300, QLatin1Char(' ')) + QStringLiteral("\n\t"), 0, 0},
      {"5000 words are capped", words(5000), 0, 1000},
      {"empty", QString(), 0, 0},
  };
  for (const Case& c : cases) {
    keys.clear();
    // The continue check always answers true here, so every case must run to completion.
    EXPECT_EQ(keyboard.reselectByKeyboard(c.text, [] { return true; }), Outcome::completed) << c.name;
    EXPECT_EQ(keys.pressCount(Key::LeftArrow, Flag::Shift), c.characterPresses) << c.name;
    EXPECT_EQ(keys.pressCount(Key::LeftArrow, Flag::Shift | Flag::Option), c.wordPresses) << c.name;
  }
}

TEST_F(KeyboardInputTest, PressesArePacedHalfAMillisecondPerCharacterAndOnePerWord) {
  keyboard.reselectByKeyboard(QStringLiteral("he\u0301llo"), [] { return true; });
  // Only key-down times are compared, so each gap spans one full press cycle.
  QList<std::chrono::microseconds> downs;
  for (const auto& p : keys.posted())
    if (p.event.keyDown) downs << p.at;
  ASSERT_EQ(downs.size(), 5);
  for (int i = 1; i < downs.size(); ++i) EXPECT_EQ((downs[i] - downs[i - 1]).count(), 500);

  keys.clear();
  const auto start = keys.now();
  // In word mode each press costs 1000 µs on the synthesizer's clock, measured from start, so 40
  // words take 40000.
  keyboard.reselectByKeyboard(words(40, 300), [] { return true; });
  EXPECT_EQ((keys.now() - start).count(), 40 * 1000);
  EXPECT_EQ(scheduler.now().count(), 2 + 40) << "pauses move the scheduler's virtual time";
}

TEST_F(KeyboardInputTest, TheContinueCheckIsAskedBeforeEveryPress) {
  int asked = 0;
  // The check answers true twice and then false: two Shift-Left presses go out, and the third
  // check stops the run before its press, so the result is aborted.
  EXPECT_EQ(keyboard.reselectByKeyboard(QStringLiteral("hello"), [&] { return ++asked < 3; }), Outcome::aborted);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(keys.pressCount(Key::LeftArrow, Flag::Shift), 2);
}

}  // namespace
