/*
 * Checks WriteGuard's restoration context, the record made once per write that every later step
 * consults. A step is refused once the front application, the focus or a required selection
 * changes. The refusal is logged once and later steps stay silent. A keyboard reselection stops
 * mid-way when the host changes, and a second restoration on the same context is skipped. The copy
 * verification treats line-break style and Unicode composition as equal.
 */
#include "tests/app/accessibility/WriteFixture.h"

namespace zq::testsupport {
namespace {

using ax::Range;

class WriteGuardTest : public WriteFixture {};

// Each way the person can move on between a write and its follow-up steps: the refusal line, and
// the context refusing every later step silently.
TEST_F(WriteGuardTest, RefusesOnceThePersonMovedOn) {
  struct Case {
    const char* reason;
    std::function<void(platform::testing::FakeAxTree::Host&)> moveOn;
    bool requireSelection;
  };
  // Only selection_cleared asks for a selection: setting {4,0} leaves a caret, which the other
  // cases would not treat as moving on.
  const Case cases[] = {
      {"host_changed",
       [&](auto&) {
         workspace.addApplication({77, QStringLiteral("org.example.Other"), QStringLiteral("Other"), {}});
         workspace.bringToFront(77);
       },
       false},
      {"focus_changed", [&](auto& h) { tree.setFocused(textElement(ax::Role::TextField, QStringLiteral("x"), {})); },
       false},
      {"focus_missing", [&](auto&) { tree.setFocused(nullptr); }, false},
      {"selection_cleared",
       [&](auto& h) {
         h.text->setSelection({4, 0});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    auto host = install(Profile::NativeTextField);
    const ApplyRestorationContextRef context = guard.makeApplyRestorationContext(QStringLiteral("insertByTyping"));
    ASSERT_TRUE(context);
    // The check passes before moveOn runs, so the refusal below is caused by the move alone.
    EXPECT_TRUE(guard.shouldContinueRestoration(context, QStringLiteral("insertByTyping"), QStringLiteral("s"),
                                                c.requireSelection));
    c.moveOn(host);
    const QStringList lines = logOf([&] {
      EXPECT_FALSE(guard.shouldContinueRestoration(context, QStringLiteral("insertByTyping"),
                                                   QStringLiteral("keyboard-restore"), c.requireSelection));
      EXPECT_FALSE(
          guard.shouldContinueRestoration(context, QStringLiteral("insertByTyping"), QStringLiteral("again"), false));
    });
    // Two refused calls but one line: it names the first refused stage, and the second call is
    // refused without logging.
    EXPECT_EQ(lines, QStringList{QStringLiteral("[ZQ-Mac][Apply] method=insertByTyping stage=keyboard-restore "
                                                "reason=%1 target=org.example.Editor")
                                     .arg(c.reason)});
  }
}

TEST_F(WriteGuardTest, AHostSwitchMidReselectionStopsTheKeys) {
  // The caret at 10 is the end of the rewrite (4 + 6), where a keyboard reselection starts.
  auto host = install(Profile::NativeTextField, kWritten, Range{10, 0});
  const ApplyRestorationContextRef context = guard.makeApplyRestorationContext(QStringLiteral("insertByTyping"));
  // The third press finds another application in front.
  auto& synth = keys;
  QStringList lines = logOf([&] {
    // The host switch lands at 1 ms, so the presses still due after it are never sent.
    platform.scheduler.after(std::chrono::milliseconds(1), [&] {
      workspace.addApplication({77, QStringLiteral("org.example.Other"), QStringLiteral("Other"), {}});
      workspace.bringToFront(77);
    });
    guard.reselectWrittenText(kRewrite, context, QStringLiteral("insertByTyping"));
  });
  EXPECT_EQ(synth.pressCount(Key::LeftArrow, Flag::Shift), 2) << "0.5 ms apart: two presses within the first ms";
  EXPECT_TRUE(lines.contains(QStringLiteral(
      "[ZQ-Mac][Apply] method=insertByTyping stage=keyboard-restore reason=host_changed target=org.example.Editor")));
  EXPECT_TRUE(
      lines.contains(QStringLiteral("[ZQ-Mac][Apply] method=insertByTyping stage=restore-abort strategy=keyboard")));
  // Nothing more for this write, highlight included.
  keys.clear();
  // After the abort, even the highlight for this context does nothing.
  guard.highlightWrittenText(context, QStringLiteral("insertByTyping"), QStringLiteral("highlight"), nullptr,
                             std::nullopt, true);
  EXPECT_TRUE(highlighter.calls().isEmpty());
  EXPECT_TRUE(keys.posted().isEmpty());
}

TEST_F(WriteGuardTest, ASecondRestorationIsSkipped) {
  auto host = install(Profile::NativeTextField, kWritten, Range{10, 0});
  const ApplyRestorationContextRef context = guard.makeApplyRestorationContext(QStringLiteral("m"));
  EXPECT_TRUE(guard.restoreSelection(kRewrite, 4, false, nullptr, context, QStringLiteral("m")).restored);
  // The caret is put back, so a second restoration would show as a changed selection. The last
  // check proves it did not happen.
  host.text->setSelection({10, 0});
  QStringList lines = logOf([&] {
    const auto outcome = guard.restoreSelection(kRewrite, 4, false, nullptr, context, QStringLiteral("m"));
    EXPECT_FALSE(outcome.restored);
    EXPECT_FALSE(outcome.range);
  });
  EXPECT_EQ(lines, QStringList{"[ZQ-Mac][Apply] method=m stage=restore-skipped reason=already_attempted strategy=ax"});
  EXPECT_EQ(host.text->selection(), (Range{10, 0}));
}

TEST_F(WriteGuardTest, TheVerificationComparesLineBreaksAndNormalisationAsOne) {
  // The host holds "e" plus a combining accent and LF breaks, the expected text holds precomposed
  // "é" and CRLF, and they still verify as equal.
  auto host = install(Profile::NativeTextField, QStringLiteral("x\ncafe\u0301\n"), Range{0, 7});
  EXPECT_EQ(guard.verifyByCopy(QStringLiteral("x\r\ncaf\u00e9\r\n"), nullptr, QStringLiteral("m"),
                               std::chrono::milliseconds(10)),
            WriteGuard::Verification::verified);
  // The six-unit selection lacks the accent, and the expected text adds a space, so they differ by
  // more than line breaks or composition.
  host.text->setSelection({0, 6});
  EXPECT_EQ(
      guard.verifyByCopy(QStringLiteral("x\ncaf\u00e9 "), nullptr, QStringLiteral("m"), std::chrono::milliseconds(10)),
      WriteGuard::Verification::notVerified);
}

}  // namespace
}  // namespace zq::testsupport
