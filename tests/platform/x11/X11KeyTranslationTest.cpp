/*
 * Checks X11KeyTranslation, which turns a key code and modifier flags from KeyboardSynth into an
 * X11 chord, maps Unicode code points to keysyms, and sorts window classes into editors, terminals
 * and terminals with no copy key. Chord is written here as a keysym followed by shift, control and
 * alt flags, as the cases show. translate has two forms: one takes a terminal flag, the other the
 * FrontChords a window class maps to.
 */
#include <gtest/gtest.h>

#include "platform/x11/KeyboardSynth.h"
#include "platform/x11/X11KeyTranslation.h"

#include <X11/keysym.h>

using zq::platform::KeyboardSynth;
using zq::platform::X11KeyTranslation;
using Chord = X11KeyTranslation::Chord;
using Flag = KeyboardSynth::Flag;
using Key = KeyboardSynth::Key;

namespace {

// One translation case: key code, KeyboardSynth flags, whether the front window is a terminal, and
// the chord expected.
struct Case {
  const char* name;
  uint16_t keyCode;
  uint64_t flags;
  bool terminal;
  Chord expected;
};

TEST(X11KeyTranslationTest, EditingCommandsBecomeLinuxAccelerators) {
  // Command becomes Control, and in a terminal copy and paste also take Shift, as does an explicit
  // Control+C. Command on an arrow becomes Home or End, Shift+Option on an arrow becomes
  // Shift+Control, Option on a letter becomes Alt and Delete becomes BackSpace. Key code 0 with
  // Command in a terminal keeps plain Control.
  const Case cases[] = {
      {"copy", Key::C, Flag::Command, false, {XK_c, false, true}},
      {"paste", Key::V, Flag::Command, false, {XK_v, false, true}},
      {"terminal copy", Key::C, Flag::Command, true, {XK_c, true, true}},
      {"terminal paste", Key::V, Flag::Command, true, {XK_v, true, true}},
      {"terminal explicit control C", Key::C, Flag::Control, true, {XK_c, true, true}},
      {"terminal select all stays", 0, Flag::Command, true, {XK_a, false, true}},
      {"backspace", Key::Delete, 0, false, {XK_BackSpace}},
      {"shift left", Key::LeftArrow, Flag::Shift, false, {XK_Left, true}},
      {"word select left", Key::LeftArrow, Flag::Shift | Flag::Option, false, {XK_Left, true, true}},
      {"option letter is alt", Key::V, Flag::Option, false, {XK_v, false, false, true}},
      {"line start", Key::LeftArrow, Flag::Command | Flag::Shift, false, {XK_Home, true}},
      {"document end", Key::DownArrow, Flag::Command, false, {XK_End, false, true}},
      {"typed text key", Key::A, 0, false, {XK_a}},
  };
  for (const Case& c : cases) {
    const auto chord = X11KeyTranslation::translate(c.keyCode, c.flags, c.terminal);
    ASSERT_TRUE(chord.has_value()) << c.name;
    EXPECT_EQ(*chord, c.expected) << c.name;
  }
  // Codes with no chord answer an empty optional instead of some default keysym.
  EXPECT_FALSE(X11KeyTranslation::translate(56, 0, false).has_value()) << "a modifier key on its own";
  EXPECT_FALSE(X11KeyTranslation::translate(52, 0, false).has_value()) << "no such key";
}

TEST(X11KeyTranslationTest, CodePointsToKeysyms) {
  // Latin-1 characters keep their own keysyms; other code points are ORed into 0x01000000, so
  // U+20AC gives 0x010020AC and U+1F600 gives 0x0101F600, while line feed and tab become Return
  // and Tab.
  EXPECT_EQ(X11KeyTranslation::keysymForCodePoint(U'h'), uint32_t(XK_h));
  EXPECT_EQ(X11KeyTranslation::keysymForCodePoint(U'é'), uint32_t(XK_eacute));
  EXPECT_EQ(X11KeyTranslation::keysymForCodePoint(U'€'), 0x010020acu);
  EXPECT_EQ(X11KeyTranslation::keysymForCodePoint(U'\U0001F600'), 0x0101f600u);
  EXPECT_EQ(X11KeyTranslation::keysymForCodePoint(U'\n'), uint32_t(XK_Return));
  EXPECT_EQ(X11KeyTranslation::keysymForCodePoint(U'\t'), uint32_t(XK_Tab));
  // A control character and a lone surrogate give no keysym.
  EXPECT_FALSE(X11KeyTranslation::keysymForCodePoint(0x07));
  EXPECT_FALSE(X11KeyTranslation::keysymForCodePoint(0xd83d)) << "a lone surrogate cannot be typed";
}

TEST(X11KeyTranslationTest, CopyAndPasteChordsByWindowClass) {
  using Front = KeyboardSynth::FrontChords;
  const Chord ctrlC{XK_c, false, true}, ctrlV{XK_v, false, true};
  const Chord ctrlShiftC{XK_c, true, true}, ctrlShiftV{XK_v, true, true};
  const Chord shiftInsert{XK_Insert, true};
  struct Row {
    const char* windowClass;
    Front front;
    std::optional<Chord> copy;
    Chord paste;
  };
  // xterm and rxvt kin and st have no copy chord and paste with Shift+Insert; the other terminals
  // use Control+Shift; any other class, the empty one included, counts as an editor with plain
  // Control.
  const Row rows[] = {
      {"XTerm", Front::terminalWithoutCopy, std::nullopt, shiftInsert},
      {"UXTerm", Front::terminalWithoutCopy, std::nullopt, shiftInsert},
      {"URxvt", Front::terminalWithoutCopy, std::nullopt, shiftInsert},
      {"rxvt", Front::terminalWithoutCopy, std::nullopt, shiftInsert},
      {"st-256color", Front::terminalWithoutCopy, std::nullopt, shiftInsert},
      {"Gnome-terminal", Front::terminal, ctrlShiftC, ctrlShiftV},
      {"konsole", Front::terminal, ctrlShiftC, ctrlShiftV},
      {"kitty", Front::terminal, ctrlShiftC, ctrlShiftV},
      {"firefox-esr", Front::editor, ctrlC, ctrlV},
      {"", Front::editor, ctrlC, ctrlV},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.windowClass);
    const Front front = X11KeyTranslation::chordsForWindowClass(row.windowClass);
    EXPECT_EQ(front, row.front);
    // isTerminalWindowClass must agree with chordsForWindowClass: every class that is not an
    // editor is a terminal.
    EXPECT_EQ(X11KeyTranslation::isTerminalWindowClass(row.windowClass), row.front != Front::editor);
    EXPECT_EQ(X11KeyTranslation::translate(Key::C, Flag::Command, front), row.copy);
    EXPECT_EQ(X11KeyTranslation::translate(Key::V, Flag::Command, front), row.paste);
    // Everything else keeps its meaning.
    EXPECT_EQ(X11KeyTranslation::translate(Key::LeftArrow, Flag::Shift, front), (Chord{XK_Left, true}));
  }
}

TEST(X11KeyTranslationTest, TerminalWindowClasses) {
  EXPECT_TRUE(X11KeyTranslation::isTerminalWindowClass("XTerm"));
  EXPECT_TRUE(X11KeyTranslation::isTerminalWindowClass("Gnome-terminal"));
  EXPECT_TRUE(X11KeyTranslation::isTerminalWindowClass("kitty"));
  EXPECT_FALSE(X11KeyTranslation::isTerminalWindowClass("firefox-esr"));
  EXPECT_FALSE(X11KeyTranslation::isTerminalWindowClass(""));
}

}  // namespace
