/*
 * Tests the clipboard capture, which sends Command-C to the focused fake host, waits on virtual
 * time for the pasteboard to change, takes the copied text and then puts the person's earlier
 * clipboard back. Each test starts with a terminal host in front whose text "say hello there" has
 * "hello" selected, and with a three-format clipboard. The checks count keystrokes and pasteboard
 * writes and compare the logged lines, which carry lengths but never the copied text. Later tests
 * cover the watch that undoes a copy arriving after a timeout, per-context reuse through
 * captureSelectionByClipboard, reading the existing clipboard without a keystroke, and
 * copyCurrentSelection's refusals.
 */
#include <gtest/gtest.h>

#include "tests/app/accessibility/CaptureFixture.h"

namespace zq::testsupport {
namespace {

using platform::KeyboardSynth;
using platform::Pasteboard;
using platform::testing::FakeAxTree;
using Profile = FakeAxTree::HostProfile;
using Key = KeyboardSynth::Key;
using Flag = KeyboardSynth::Flag;

// The person's clipboard before each capture. It holds three formats, so a restore that kept only
// the plain text would fail the whole-contents comparisons.
const Pasteboard::Contents kPersonsClipboard{{
    {QStringLiteral("image/png"), QByteArrayLiteral("\x89PNG\r\n\x1a\n-pixels-")},
    {QStringLiteral("text/html"), QByteArrayLiteral("<i>mine</i>")},
    {QStringLiteral("text/plain"), QByteArrayLiteral("mine")},
}};

class ClipboardCaptureTest : public CaptureFixture {
 protected:
  void SetUp() override {
    front(QStringLiteral("org.example.Terminal"), QStringLiteral("Terminal"));
    // Range {4, 5} starts at offset 4 of "say hello there" and covers 5 units, which is "hello".
    // The host is kept so that tests can change its selection and text.
    host = tree.installHost(Profile::Terminal, QStringLiteral("say hello there"), {4, 5});
    pasteboard.setContents(kPersonsClipboard);
  }
  FakeAxTree::Host host;
};

// The result is the selection on its own, so its range is {0, 5} within the captured text rather
// than {4, 5} within the host's text. The log gives the length 5 and not the word.
TEST_F(ClipboardCaptureTest, ACopiedWordComesBackAndThePersonsClipboardSurvivesWhole) {
  std::optional<CapturedText> result;
  const QStringList log = logOf([&] { result = clipboard.clipboardCopyWorkflow(); });
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, CapturedText::selectionOnly(QStringLiteral("hello"), CapturedText::Origin::hostSelection));
  EXPECT_EQ(result->range, (ax::Range{0, 5}));
  EXPECT_EQ(keys.pressCount(Key::C, Flag::Command), 1);
  EXPECT_EQ(pasteboard.contents(), kPersonsClipboard) << "image, rich text and text are all back";
  EXPECT_EQ(log,
            (QStringList{"[ZQ-Mac][Capture] stage=fallback-clipboard-workflow start", "[ZQ-Mac][Clipboard] 5 chars",
                         "[ZQ-Mac][Capture] stage=fallback-clipboard-workflow finish len=5"}));
}

TEST_F(ClipboardCaptureTest, ACaptureStartedInsideAWriteSendsNoCopyAndLeavesTheClipboardAlone) {
  // A write holds the keyboard while its waits serve the event loop, where a hot key could start
  // this capture.
  const int writer = 0;
  // The session sits in an optional built in place so that reset() can end it partway through the
  // test. The writer's address serves only as the holder's identity.
  std::optional<KeyboardInput::Session> write(std::in_place, keyboard, &writer);
  ASSERT_TRUE(write->held());
  const int writes = pasteboard.writeCount();
  std::optional<CapturedText> result;
  const QStringList log = logOf([&] { result = clipboard.clipboardCopyWorkflow(); });
  EXPECT_FALSE(result);
  EXPECT_EQ(keys.pressCount(Key::C, Flag::Command), 0);
  EXPECT_EQ(pasteboard.writeCount(), writes);
  EXPECT_EQ(log, QStringList{"[ZQ-Mac][Capture] stage=fallback-clipboard-workflow refused reason=keyboardBusy"});
  // Once the write is done the capture works again.
  write.reset();
  EXPECT_EQ(clipboard.clipboardCopyWorkflow(),
            CapturedText::selectionOnly(QStringLiteral("hello"), CapturedText::Origin::hostSelection));
}

TEST_F(ClipboardCaptureTest, AHostThatDoesNotCopyEndsTheWaitAfterThreeTenthsAndTheClipboardIsUntouched) {
  // Range {4, 0} selects nothing, so the fake host never writes. The workflow then waits exactly
  // kInitialSpin plus kCopyTimeout of virtual time and gives up.
  host.text->setSelection({4, 0});  // nothing selected: the host leaves the clipboard alone
  const int writes = pasteboard.writeCount();
  const auto start = platform.scheduler.now();
  EXPECT_FALSE(clipboard.clipboardCopyWorkflow());
  EXPECT_EQ((platform.scheduler.now() - start).count(),
            (ClipboardCapture::kInitialSpin + ClipboardCapture::kCopyTimeout).count());
  EXPECT_EQ(pasteboard.writeCount(), writes);
  EXPECT_EQ(pasteboard.contents(), kPersonsClipboard);
}

// A copy that lands exactly at kCopyTimeout is still taken, so the deadline check is inclusive.
// One kCopyPollStep later it is missed.
TEST_F(ClipboardCaptureTest, CopyAtTheDeadlineStillCountsOneLaterDoesNot) {
  keys.setCopyDelay(ClipboardCapture::kCopyTimeout);
  EXPECT_EQ(clipboard.clipboardCopyWorkflow(),
            CapturedText::selectionOnly(QStringLiteral("hello"), CapturedText::Origin::hostSelection));

  keys.setCopyDelay(ClipboardCapture::kCopyTimeout + ClipboardCapture::kCopyPollStep);
  EXPECT_FALSE(clipboard.clipboardCopyWorkflow());
}

TEST_F(ClipboardCaptureTest, ACopyThatComesAfterTheCaptureGaveUpIsUndone) {
  // The 500 ms copy arrives after the wait has ended, so the capture fails. Advancing another 400
  // ms lets it land while the late-copy watch still runs, and the watch restores the person's
  // clipboard.
  keys.setCopyDelay(std::chrono::milliseconds(500));
  std::optional<CapturedText> result;
  const QStringList log = logOf([&] {
    result = clipboard.clipboardCopyWorkflow();
    platform.scheduler.advance(std::chrono::milliseconds(400));
  });
  EXPECT_FALSE(result);
  EXPECT_EQ(pasteboard.contents(), kPersonsClipboard) << "the host's late copy was undone";
  EXPECT_TRUE(log.contains("[ZQ-Mac][Clipboard] late copy arrived after the capture gave up; clipboard restored"));
  for (const QString& line : log) EXPECT_FALSE(line.contains(QStringLiteral("hello"))) << line.toStdString();

  // Past the watch, a change is the person's own and stays.
  keys.setCopyDelay(ClipboardCapture::kCopyTimeout + ClipboardCapture::kLateCopyWatch + std::chrono::milliseconds(200));
  EXPECT_FALSE(clipboard.clipboardCopyWorkflow());
  platform.scheduler.advance(ClipboardCapture::kLateCopyWatch + std::chrono::milliseconds(500));
  EXPECT_EQ(pasteboard.string(), QStringLiteral("hello"));
}

// Only a change owned by the host's process (kPid) is undone. A change made by another process
// (9999) or by our own process is kept.
TEST_F(ClipboardCaptureTest, TheLateCopyWatchUndoesOnlyTheHostsOwnCopy) {
  struct Row {
    const char* name;
    int64_t owner;
    bool restored;
  };
  const Row rows[] = {
      {"the host copies late", kPid, true},
      {"the person copies in another application", 9999, false},
      {"our own write", platform::testing::FakePasteboard::kOwnProcess, false},
  };
  const Pasteboard::Contents theirs{{{QStringLiteral("text/plain"), QByteArrayLiteral("new words")}}};
  for (const Row& row : rows) {
    pasteboard.setContents(kPersonsClipboard);
    // Pushing the host's real copy past the watch lets each row's change be the only one the watch
    // sees.
    keys.setCopyDelay(ClipboardCapture::kLateCopyWatch * 3);  // the host's own copy comes after the watch
    EXPECT_FALSE(clipboard.clipboardCopyWorkflow()) << row.name;
    platform.scheduler.advance(std::chrono::milliseconds(100));
    pasteboard.copyFrom(row.owner, theirs);
    // Two poll steps give the watch time to notice the change before contents are compared.
    platform.scheduler.advance(ClipboardCapture::kCopyPollStep * 2);
    EXPECT_EQ(pasteboard.contents(), row.restored ? kPersonsClipboard : theirs) << row.name;
    // This lets the delayed host copy and the watch finish, so the next row starts from a quiet
    // state.
    platform.scheduler.advance(ClipboardCapture::kLateCopyWatch * 3);
  }
}

TEST_F(ClipboardCaptureTest, ANewCaptureTakesOverTheWatchForALateCopy) {
  keys.setCopyDelay(std::chrono::milliseconds(500));
  // This capture fails and leaves a 500 ms copy pending, together with a watch for it.
  EXPECT_FALSE(clipboard.clipboardCopyWorkflow());
  // The next capture starts before the late copy: that copy is then its result, and the
  // person's clipboard is put back once, by it.
  keys.setCopyDelay(std::chrono::milliseconds(0));
  const int writesBefore = pasteboard.writeCount();
  EXPECT_EQ(clipboard.clipboardCopyWorkflow(),
            CapturedText::selectionOnly(QStringLiteral("hello"), CapturedText::Origin::hostSelection));
  platform.scheduler.advance(ClipboardCapture::kLateCopyWatch * 2);
  EXPECT_EQ(pasteboard.contents(), kPersonsClipboard);
  // A small bound on writes shows the two captures do not keep restoring over each other.
  EXPECT_LE(pasteboard.writeCount() - writesBefore, 4) << "no restore loop";
}

TEST_F(ClipboardCaptureTest, ACopyWithoutTextGivesNothingAndThePersonsContentsComeBack) {
  // A copy that holds only an image yields no text, and the person's three formats are restored.
  keys.setCopyContents(Pasteboard::Contents{{{QStringLiteral("image/png"), QByteArrayLiteral("other")}}});
  EXPECT_FALSE(clipboard.clipboardCopyWorkflow());
  EXPECT_EQ(pasteboard.contents(), kPersonsClipboard);

  pasteboard.clearContents();
  keys.setCopyContents(std::nullopt);
  host.text->setSelection({4, 0});
  // With the clipboard cleared, an empty text/plain copy also gives no result, and the restore
  // leaves the clipboard empty rather than writing something into it.
  keys.setCopyContents(Pasteboard::Contents{{{QStringLiteral("text/plain"), QByteArray()}}});
  EXPECT_FALSE(clipboard.clipboardCopyWorkflow()) << "an empty copied string is no result";
  EXPECT_TRUE(pasteboard.contents().isEmpty()) << "an empty clipboard stays empty";
}

TEST_F(ClipboardCaptureTest, CopiedTextNeverReachesTheLogOnlyItsLength) {
  // A 2500-character selection is used, and the log lines are searched for even a three-character
  // fragment of it.
  const QString secret = QString(2500, QLatin1Char('s'));
  host.text->setText(secret, {0, 2500});
  const QStringList log = logOf([&] { clipboard.clipboardCopyWorkflow(); });
  EXPECT_TRUE(log.contains("[ZQ-Mac][Clipboard] 2500 chars"));
  EXPECT_TRUE(log.contains("[ZQ-Mac][Capture] stage=fallback-clipboard-workflow finish len=2500"));
  for (const QString& line : log) EXPECT_FALSE(line.contains(QStringLiteral("sss"))) << line.toStdString();
}

TEST_F(ClipboardCaptureTest, TheCopyRunsOncePerContext) {
  // The caller begins the context, so each call logs reuseContext=1. The first call runs the
  // fallback with one Command-C and stores its result; the second logs fallback-reuse and returns
  // the same result without a keystroke.
  auto context = service.beginCaptureContext();
  const QString id = context->idString();
  std::optional<CapturedText> first, second;
  const QStringList log = logOf([&] {
    first = clipboard.captureSelectionByClipboard();
    second = clipboard.captureSelectionByClipboard();
  });
  EXPECT_EQ(keys.pressCount(Key::C, Flag::Command), 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(service.currentCaptureContext(), context) << "a context begun by the caller survives";
  const QStringList expected = {
      "[ZQ-Mac][Capture] context=" + id + " stage=clipboardExplicit-start reuseContext=1",
      "[ZQ-Mac][Capture] context=" + id + " stage=fallback-start classification=friendly",
      "[ZQ-Mac][Capture] stage=fallback-clipboard-workflow start",
      "[ZQ-Mac][Clipboard] 5 chars",
      "[ZQ-Mac][Capture] stage=fallback-clipboard-workflow finish len=5",
      "[ZQ-Mac][Capture] context=" + id + " stage=fallback-result len=5",
      "[ZQ-Mac][Capture] fallback=clipboard host=org.example.Terminal name=\"Terminal\" classification=friendly "
      "result=success",
      "[ZQ-Mac][Capture] context=" + id + " stage=clipboardExplicit-start reuseContext=1",
      "[ZQ-Mac][Capture] context=" + id + " stage=fallback-reuse",
  };
  EXPECT_EQ(log, expected);
}

// With no context current, the call begins its own (reuseContext=0) and ends it
// (clipboardExplicit-end), so none is current afterwards. The empty selection is logged as len=0
// with result=empty, and the host is logged as unknown.
TEST_F(ClipboardCaptureTest, AnEmptyResultIsReusedTooAndAContextOfItsOwnEnds) {
  host.text->setSelection({4, 0});
  workspace.bringToFront(0);
  std::optional<CapturedText> result;
  const QStringList log = logOf([&] { result = clipboard.captureSelectionByClipboard(); });
  EXPECT_FALSE(result);
  EXPECT_EQ(service.currentCaptureContext(), nullptr);
  EXPECT_TRUE(hasLineEnding(log, " stage=clipboardExplicit-start reuseContext=0"));
  EXPECT_TRUE(hasLineEnding(log, " stage=fallback-result len=0"));
  EXPECT_TRUE(
      log.contains("[ZQ-Mac][Capture] fallback=clipboard host=unknown name=\"Unknown\" "
                   "classification=unknown result=empty"));
  EXPECT_TRUE(hasLineEnding(log, " stage=clipboardExplicit-end"));
}

// The guidance alert is queued on the scheduler, not shown during the capture. Two calls on one
// context give one alert, and a friendly context is never marked as shown.
TEST_F(ClipboardCaptureTest, HostileHostsGetTheirGuidanceOnceAfterTheCapture) {
  HostileHostGuidance guidance;
  guidance.displayName = QStringLiteral("Locked");
  guidance.alertTitle = QStringLiteral("Title");
  guidance.alertMessage = QStringLiteral("Message");
  guidance.logLabel = QStringLiteral("locked");
  auto context =
      std::make_shared<CaptureActivationContext>(QStringLiteral("org.example.Locked"), QStringLiteral("Locked"),
                                                 HostClassification::hostile(guidance), QDateTime());
  clipboard.showHostileHintOnce(context);
  clipboard.showHostileHintOnce(context);
  EXPECT_TRUE(alerts.isEmpty()) << "never shown inside the capture";
  platform.scheduler.runPending();
  EXPECT_EQ(alerts.size(), 1);

  auto friendly = service.beginCaptureContext();
  clipboard.showHostileHintOnce(friendly);
  EXPECT_FALSE(friendly->fallbackHintShown);
}

TEST_F(ClipboardCaptureTest, ExistingClipboardIsReadWithoutKeystrokeOrChange) {
  struct Case {
    QString text;
    qsizetype loggedLength;
  };
  // The range counts UTF-16 units, while the logged length counts code points. "éa" is 2 units and
  // 2 code points. The emoji is a surrogate pair, so it is 2 units but 1 code point.
  for (const Case& c : {Case{QStringLiteral("\u00e9a"), 2}, Case{QStringLiteral("\U0001F600"), 1}}) {
    pasteboard.setString(c.text);
    const int writes = pasteboard.writeCount();
    std::optional<CapturedText> result;
    const QStringList log = logOf([&] { result = clipboard.readExistingClipboard(); });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, CapturedText::selectionOnly(c.text, CapturedText::Origin::clipboard));
    EXPECT_EQ(result->range, (ax::Range{0, 2}));
    EXPECT_EQ(log, QStringList{QStringLiteral("[ZQ-Mac][Clipboard] read-existing len=%1").arg(c.loggedLength)});
    // Reading the existing clipboard never writes to it.
    EXPECT_EQ(pasteboard.writeCount(), writes);
  }
  // An empty string gives no result and no log line.
  pasteboard.setString(QString());
  EXPECT_TRUE(logOf([&] { EXPECT_FALSE(clipboard.readExistingClipboard()); }).isEmpty());
  // Only formats[0], the image/png entry, is kept; it holds no text.
  pasteboard.setContents(kPersonsClipboard.formats.size() ? Pasteboard::Contents{{kPersonsClipboard.formats[0]}}
                                                          : Pasteboard::Contents{});
  EXPECT_FALSE(clipboard.readExistingClipboard()) << "an image alone is no text";
  // No keystroke was synthesized anywhere in the test.
  EXPECT_TRUE(keys.events().isEmpty());
}

// The apply's copy of the host's selection: what it answers, which hosts are never asked, and the
// person's clipboard whole afterwards in every case.
TEST_F(ClipboardCaptureTest, TheSelectionCopiedAgainSaysWhatTheHostHoldsAndLeavesTheClipboardAsItWas) {
  using Outcome = SelectionCopy::Outcome;
  using NotSent = SelectionCopy::NotSent;
  // arrange changes the state after the common reset. keystroke says whether Command-C is expected
  // to be sent.
  struct Row {
    const char* name;
    std::function<void()> arrange;
    SelectionCopy expected;
    bool keystroke;
  };
  const Row rows[] = {
      {"the selection is still there", [] {}, SelectionCopy::copied(QStringLiteral("hello")), true},
      {"another selection",
       [this] {
         // Offsets 10 to 14 of "say hello there" are "there".
         host.text->setSelection({10, 5});
       },
       SelectionCopy::copied(QStringLiteral("there")), true},
      {"nothing selected: the clipboard did not change",
       [this] {
         // This is an empty selection at the end of the text. The host copies nothing, so the
         // result is nothing even though the key was sent.
         host.text->setSelection({15, 0});
       },
       SelectionCopy::nothing(), true},
      {"a copy that comes too late", [this] { keys.setCopyDelay(ClipboardCapture::kCopyTimeout * 2); },
       SelectionCopy::nothing(), true},
      {"a password field at the focus",
       [this] {
         // A secure field at the focus is refused before any keystroke.
         FakeRef password = element(ax::Role::SecureTextField);
         password->setText(QStringLiteral("hunter2"), {0, 7});
         tree.setFocused(password);
       },
       SelectionCopy::refused(NotSent::secureField), false},
      {"a terminal with a copy chord of its own", [this] { keys.setFrontChords(KeyboardSynth::FrontChords::terminal); },
       SelectionCopy::refused(NotSent::terminal), false},
      {"a terminal without one, whose PRIMARY keeps a cleared selection",
       [this] {
         // Even when the host's process owns a PRIMARY selection holding "hello", a terminal is
         // still refused and no keystroke is sent.
         keys.setFrontChords(KeyboardSynth::FrontChords::terminalWithoutCopy);
         pasteboard.selectPrimary(QStringLiteral("hello"), kPid);
       },
       SelectionCopy::refused(NotSent::terminal), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row first resets the selection, the editor chords, the copy delay, the focus, the
    // clipboard and the recorded keys, so rows do not affect one another.
    host.text->setSelection({4, 5});
    keys.setFrontChords(KeyboardSynth::FrontChords::editor);
    keys.setCopyDelay(std::nullopt);
    tree.setFocused(host.focused);
    pasteboard.setContents(kPersonsClipboard);
    keys.clear();
    row.arrange();
    const QStringList log = logOf([&] { EXPECT_EQ(clipboard.copyCurrentSelection(), row.expected); });
    EXPECT_EQ(keys.pressCount(Key::C, Flag::Command), row.keystroke ? 1 : 0);
    // Running past two watch lengths lets any late copy land and be undone before the clipboard is
    // compared.
    platform.scheduler.advance(ClipboardCapture::kLateCopyWatch * 2);
    EXPECT_EQ(pasteboard.contents(), kPersonsClipboard);
    for (const QString& line : log) EXPECT_FALSE(line.contains(QStringLiteral("hello"))) << line.toStdString();
    // A row expects a keystroke exactly when its outcome is not notSent.
    EXPECT_EQ(row.expected.outcome == Outcome::notSent, !row.keystroke);
  }

  // While a write holds the keyboard, nothing is sent either.
  keys.setFrontChords(KeyboardSynth::FrontChords::editor);
  const int writer = 0;
  // The session holds the keyboard until the end of the test, so the copy is refused with
  // keyboardBusy.
  const KeyboardInput::Session write(keyboard, &writer);
  keys.clear();
  EXPECT_EQ(clipboard.copyCurrentSelection(), SelectionCopy::refused(NotSent::keyboardBusy));
  EXPECT_EQ(keys.pressCount(Key::C, Flag::Command), 0);
}

}  // namespace
}  // namespace zq::testsupport
