/*
 * Types text into a real host field through KeyboardInput over the XTest synthesizer and reads the
 * result back over AT-SPI. The fixture starts one host per toolkit, finds its focused field and
 * keeps it, and fieldHolds polls that field's value until it matches. One test checks repeated
 * letters and characters beyond U+FFFF. The other holds Shift with xdotool and checks that Shift
 * is not pressed again once the person lets go, and is still down when the person keeps holding
 * it. TearDown restores the spare keycodes after each test.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/accessibility/KeyboardInput.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"

using namespace zq;
using zq::testsupport::bringForwardAndFindFocusedField;
using zq::testsupport::FocusWait;
using zq::testsupport::HostProcess;
using zq::testsupport::waitUntil;

namespace {

const bool kUseDisplay = zq::testsupport::useSessionDisplay();

constexpr std::chrono::milliseconds kTextTimeout{10000};

// CJK ideographs, none of them in the test keymap: each is typed through a spare keycode.
QString missingCharacters(int count) {
  QString text;
  // Steps of 7 from U+4E00: a count of 3 gives U+4E00, U+4E07 and U+4E0E, each one UTF-16 unit.
  for (int i = 0; i < count; ++i) text.append(QChar(0x4E00 + i * 7));
  return text;
}

class TypingTest : public ::testing::TestWithParam<HostProcess::Toolkit> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
    ASSERT_TRUE(synth.isConnected()) << "needs the XTest extension";
    ASSERT_TRUE(host.start(GetParam(), {})) << host.errorOutput().toStdString();
    field = bringForwardAndFindFocusedField(workspace, atspi, host.pid(), FocusWait::FocusedFieldAndFrontmost);
    ASSERT_TRUE(field) << "no focused field of the host";
  }
  void TearDown() override { synth.restoreSpareKeycodes(); }

  // Polls the Value attribute for up to kTextTimeout. A missing value counts as empty, and on
  // timeout the last value seen is printed.
  bool fieldHolds(const QString& expected) {
    QString value;
    const bool held = waitUntil(
        [&] {
          value = field->copyAttributeValue(ax::Attribute::Value).string().value_or(QString());
          return value == expected;
        },
        kTextTimeout);
    if (!held) std::printf("field holds \"%s\"\n", value.toUtf8().constData());
    return held;
  }

  platform::X11Workspace workspace;
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}}};
  platform::QtScheduler scheduler;
  platform::XTestKeyboardSynth synth{platform::XTestKeyboardSynth::Options{{}, &scheduler}};
  KeyboardInput keyboard{synth};
  HostProcess host;
  ax::ElementRef field;
};

TEST_P(TypingTest, DoubledLettersAndEmojiArriveExactly) {
  const QString text = QStringLiteral("aabbccdd hello \U0001F600\U0001F600");
  keyboard.typeText(text);
  EXPECT_TRUE(fieldHolds(text));
}

TEST_P(TypingTest, AShiftLetGoMidwayIsNotPressedAgainAndAShiftStillHeldIs) {
  // Asks for half again as many missing characters as there are spare keycodes, so keycodes must
  // be reused. With 8 spare keycodes, 3 * 8 / 2 gives 12 ideographs.
  const QString text = QStringLiteral("Let Go ") + missingCharacters(3 * int(synth.spareKeycodeCount()) / 2);
  ASSERT_EQ(QProcess::execute("xdotool", {"keydown", "shift"}), 0);
  // Waits until the synthesizer itself sees Shift down, so typing starts with it held.
  ASSERT_TRUE(waitUntil([&] { return synth.heldModifiers() & platform::KeyboardSynth::Flag::Shift; }, kTextTimeout));
  // The person lets go while the text is being typed (the spare keycodes' reuse takes a while).
  std::thread person([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QProcess::execute("xdotool", {"keyup", "shift"});
  });
  keyboard.typeText(text);
  // Joined before the checks, so the release has surely happened by then.
  person.join();
  EXPECT_TRUE(fieldHolds(text));
  // 0 means no modifier remains down after the person let go.
  EXPECT_EQ(synth.heldModifiers(), 0u) << "a key was left down";

  // Held throughout: given back.
  ASSERT_EQ(QProcess::execute("xdotool", {"keydown", "shift"}), 0);
  keyboard.typeText(QStringLiteral("!"));
  EXPECT_TRUE(fieldHolds(text + QStringLiteral("!")));
  // Shift must still be down after typing the exclamation mark, just as the person left it.
  EXPECT_TRUE(synth.heldModifiers() & platform::KeyboardSynth::Flag::Shift);
  // Released so the next case starts without Shift held.
  QProcess::execute("xdotool", {"keyup", "shift"});
}

INSTANTIATE_TEST_SUITE_P(Hosts, TypingTest,
                         ::testing::Values(HostProcess::Toolkit::Qt, HostProcess::Toolkit::Gtk,
                                           HostProcess::Toolkit::Gtk4),
                         [](const auto& info) { return std::string(HostProcess::name(info.param)); });

}  // namespace
