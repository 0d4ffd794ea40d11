/*
 * Tests how RewriteController puts a reviewed or Fast Polish rewrite back into the host it was
 * taken from: which write route runs, when it refuses and why, and what it leaves behind (undo
 * entry, events, usage, clipboard, the review window's message). Most tests are tables. Each row
 * sets fixture state such as write strategies, host keys, failing writes, focus or selection
 * changes. It then drives polish and runAll to the review, or to the Fast Polish answer, changes
 * the host, and checks the stdout log, writeCalls and the field's text. The order is needed: the
 * capture must happen before the change, and the apply after it.
 */
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>

#include "app/preferences/LocalRewriteStore.h"
#include "app/review/DiffOverlayView.h"
#include "app/review/ReviewStatusBox.h"
#include "app/rewrite/OverlayPanel.h"
#include "platform/ax/Attribute.h"
#include "platform/foundation/SerialQueue.h"
#include "tests/app/rewrite/RewriteControllerFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

using namespace std::chrono_literals;
using zq::RewriteController;
using zq::SuggestionFetchResult;
using zq::WriteStrategy;
using zq::testsupport::StdoutCapture;

namespace {

using Fixture = zq::testsupport::RewriteControllerFixture;
// An empty subclass so the single tests can use the fixture through TEST_F.
class RewriteControllerApplyTest : public Fixture {};

// A reviewed rewrite of "bcd" in the editor, applied from the review window.
QStringList applyThroughReview(Fixture& t, std::optional<bool>* completion = nullptr) {
  // The polish must reach the "review" phase before there is anything to apply.
  t.polish();
  t.runAll();
  EXPECT_EQ(t.review()->phase(), "review");
  // Recorded calls are cleared so writeCalls lists only the apply's writes.
  t.calls.clear();
  // Stdout is captured only from here on, so the returned lines hold the apply's log and not the
  // polish's.
  StdoutCapture out;
  const std::optional<bool> done = t.applyReview(QStringLiteral("BCD"), true);
  if (completion) *completion = done;
  return out.lines();
}

// One write-route case. strategies are per-host overrides; hostKey is a key beside the plain id;
// webLike set to nullopt leaves the host ambiguous; failing forces named writes to fail; writes is
// the expected order of write calls; lines are log fragments; success is the apply's completion.
struct RouteRow {
  const char* name;
  std::map<QString, WriteStrategy> strategies;
  std::optional<QString> hostKey;
  std::optional<bool> webLike;
  std::map<QString, bool> failing;
  QStringList writes;
  QStringList lines;
  bool success;
};

// A host key made of the plain application id plus a bracketed part, used by the override rows.
const QString kDocs = QStringLiteral("org.example.Editor[docs.example.test]");

// The native chain runs the AX writes in order and stops at the first success: when three fail,
// all four are called and insertByDeleteThenPaste ends it. When all four fail, completion is
// false. An override on the host key beats one on the plain id. An automatic entry on the host key
// defers to the web-like classification, not to the plain id's typeCharacters. A host key with no
// entry falls back to the plain id's strategy, but the log names the host key.
const RouteRow kRouteRows[] = {
    {"native chain",
     {},
     {},
     false,
     {},
     {"replaceSelectedTextSmart"},
     {"classification=native host=org.example.Editor", "route=nativeText stage=axChain-start",
      "route=nativeText stage=replaceSelectedTextSmart success=1", "route=nativeText stage=axChain-success"},
     true},
    {"native chain falls back",
     {},
     {},
     false,
     {{"replaceSelectedTextSmart", false}, {"replaceSelectedTextInFull", false}, {"replaceSelectedText", false}},
     {"replaceSelectedTextSmart", "replaceSelectedTextInFull", "replaceSelectedText", "insertByDeleteThenPaste"},
     {"route=nativeText stage=replaceSelectedText success=0", "route=nativeText stage=fallback-deleteThenPaste",
      "route=nativeText stage=fallback-deleteThenPaste success=1"},
     true},
    {"everything fails",
     {},
     {},
     false,
     {{"replaceSelectedTextSmart", false},
      {"replaceSelectedTextInFull", false},
      {"replaceSelectedText", false},
      {"insertByDeleteThenPaste", false}},
     {"replaceSelectedTextSmart", "replaceSelectedTextInFull", "replaceSelectedText", "insertByDeleteThenPaste"},
     {"route=nativeText stage=fallback-deleteThenPaste success=0", "stage=apply-complete success=0"},
     false},
    {"web-like",
     {},
     {},
     true,
     {},
     {"insertByPlainPaste"},
     {"classification=weblike host=org.example.Editor",
      "route=webLike strategy=plainPaste host=org.example.Editor success=1"},
     true},
    {"ambiguous",
     {},
     {},
     std::nullopt,
     {},
     {"insertByPlainPaste"},
     {"route=ambiguous strategy=plainPaste host=org.example.Editor success=1"},
     true},
    {"override on the plain id",
     {{"org.example.Editor", WriteStrategy::typeCharacters}},
     {},
     false,
     {},
     {"insertByTyping"},
     {"route=configOverride strategy=typeCharacters host=org.example.Editor success=1"},
     true},
    {"override on the host key wins",
     {{"org.example.Editor", WriteStrategy::typeCharacters},
      {"org.example.Editor[docs.example.test]", WriteStrategy::axSmart}},
     kDocs,
     false,
     {},
     {"insertByAXSmart"},
     {"route=configOverride strategy=axSmart host=org.example.Editor[docs.example.test] success=1"},
     true},
    {"automatic on the host key goes by the host",
     {{"org.example.Editor", WriteStrategy::typeCharacters},
      {"org.example.Editor[docs.example.test]", WriteStrategy::automatic}},
     kDocs,
     true,
     {},
     {"insertByPlainPaste"},
     {"classification=weblike host=org.example.Editor[docs.example.test]"},
     true},
    {"a host key without an entry falls back to the plain id",
     {{"org.example.Editor", WriteStrategy::deleteThenPaste}},
     kDocs,
     false,
     {},
     {"insertByDeleteThenPaste"},
     {"route=configOverride strategy=deleteThenPaste host=org.example.Editor[docs.example.test] success=1"},
     true},
};
using RouteTable = zq::testsupport::RewriteControllerTable<RouteRow>;

TEST_P(RouteTable, Route) {
  const RouteRow& row = GetParam();
  // The row's state goes into the fixture before the helper starts the polish, since the capture
  // and route choice read it.
  writeStrategies = row.strategies;
  hostKey = row.hostKey;
  webLike = row.webLike;
  writeResults = row.failing;
  std::optional<bool> completion;
  const QStringList lines = applyThroughReview(*this, &completion);
  EXPECT_EQ(writeCalls(), row.writes);
  for (const QString& expected : row.lines) {
    // Each expected fragment must follow the "capture=primary entry=auto " prefix of this capture;
    // a miss prints the fragment and the whole log.
    EXPECT_FALSE(matching(lines, "capture=primary entry=auto " + expected).isEmpty()) << expected.toStdString() << "\n"
                                                                                      << lines.join('\n').toStdString();
  }
  EXPECT_EQ(completion, row.success);
  EXPECT_EQ(undo.undoStack, QStringList{"bcd"}) << "pushed before the write, whatever its outcome";
  EXPECT_EQ(events.filter("rewrite_apply_succeeded").size(), row.success ? 1 : 0);
  // A failed write keeps the window open so the rewrite can still be copied.
  EXPECT_EQ(engine->diffWindow() == nullptr, row.success) << "a written rewrite closes the window";
}

INSTANTIATE_TEST_SUITE_P(Rows, RouteTable, ::testing::ValuesIn(kRouteRows), zq::testsupport::rowName<RouteRow>);

TEST_F(RewriteControllerApplyTest, SuccessRecordsUsageTraitsAndNotifications) {
  int refreshes = 0;
  int practice = 0;
  auto a = platform.notifications.addObserver(RewriteController::kActivityWindowRefresh,
                                              [&refreshes](const zq::platform::Notification&) { ++refreshes; });
  auto b = platform.notifications.addObserver(RewriteController::kPracticeApplyPerformed,
                                              [&practice](const zq::platform::Notification&) { ++practice; });
  // With a host key set, usage is expected to record the plain id and then the host key.
  hostKey = QStringLiteral("org.example.Editor[docs.example.test]");
  usage.clear();
  const QStringList lines = applyThroughReview(*this);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(practice, 1);
  EXPECT_EQ(usage.mid(usage.size() - 2), QStringList({kEditor, "org.example.Editor[docs.example.test]"}));
  // The trait usage is keyed by the plain id, not by the host key.
  EXPECT_EQ(traitUsage, QStringList{"natural@org.example.Editor"});
  EXPECT_TRUE(events.contains("rewrite_apply_succeeded captureSource=primary entryPoint=auto host=org.example.Editor"));
  // len=3 is the length of the captured "bcd".
  EXPECT_FALSE(matching(lines, "stage=apply-start len=3").isEmpty());
}

TEST_F(RewriteControllerApplyTest, ReviewApplyWithAnotherApplicationInFrontWritesIntoTheCapturedOne) {
  polish();
  runAll();
  // The person clicked into the chat while reading the review.
  workspace.bringToFront(kChatPid);
  calls.clear();
  StdoutCapture out;
  EXPECT_EQ(applyReview(), true);
  // The apply asks for the captured editor to be activated and writes only once it is in front.
  EXPECT_EQ(workspace.activationRequests().last(), kEditorPid);
  EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, kEditorPid);
  EXPECT_EQ(writeCalls(), QStringList{"replaceSelectedTextSmart"});
  EXPECT_FALSE(matching(out.lines(),
                        "stage=refocus target=org.example.Editor reason=ensureFrontmost "
                        "current=org.example.Chat")
                   .isEmpty());
}

struct WrongAppRow {
  const char* name;
  // Each run ends with the controller having refused, so the test body can check the window it
  // leaves.
  std::function<void(Fixture&)> run;  // leaves the review window showing why
};

// Refocus failure is made by setActivationTakesEffect(false). The Fast Polish row switches the
// front 250 ms after polish(true), before runAll delivers the answer. The pick row returns two
// suggestions so a pick is offered, then picks one with the chat in front.
const WrongAppRow kWrongAppRows[] = {
    {"review apply, refocus fails",
     [](Fixture& t) {
       t.polish();
       t.runAll();
       t.workspace.bringToFront(Fixture::kChatPid);
       t.workspace.setActivationTakesEffect(false);
       EXPECT_EQ(t.applyReview(), false);
     }},
    {"front switched before the Fast Polish answer",
     [](Fixture& t) {
       t.polish(true);
       t.platform.scheduler.advance(250ms);
       t.workspace.bringToFront(Fixture::kChatPid);
       t.runAll();
     }},
    {"suggestions pick",
     [](Fixture& t) {
       t.provider->result = SuggestionFetchResult::success({Fixture::suggestion("B"), Fixture::suggestion("C")});
       t.polish();
       t.runAll();
       ASSERT_TRUE(t.onPick);
       t.workspace.bringToFront(Fixture::kChatPid);
       t.workspace.setActivationTakesEffect(false);
       t.onPick(t.windowSuggestions.first());
       t.runAll();
     }},
};
using WrongAppTable = zq::testsupport::RewriteControllerTable<WrongAppRow>;

TEST_P(WrongAppTable, NothingIsWrittenWhileAnotherApplicationStaysInFront) {
  const WrongAppRow& row = GetParam();
  StdoutCapture out;
  row.run(*this);
  const QStringList lines = out.lines();
  EXPECT_TRUE(writeCalls().isEmpty()) << writeCalls().join(',').toStdString();
  EXPECT_TRUE(written.isEmpty());
  // Exactly one refusal line: a refused apply is logged once and no write stage starts.
  EXPECT_EQ(matching(lines, "[ZQ-Mac][Rewrite] stage=apply-refused reason=targetNotFront").size(), 1);
  EXPECT_TRUE(matching(lines, "stage=apply-start").isEmpty());
  EXPECT_TRUE(undo.undoStack.isEmpty());
  // A change count of 0 shows no copy, paste or save touched the clipboard.
  EXPECT_EQ(pasteboard.changeCount(), 0) << "the clipboard is untouched";
  ASSERT_NE(review(), nullptr);
  EXPECT_EQ(review()->statusMessage(),
            QStringLiteral("Zenquill didn\u2019t write the rewrite: Editor isn\u2019t in front any more. Copy it, or "
                           "apply again from Editor."));
  EXPECT_FALSE(review()->isContentLoading()) << "the rewrite is there to copy";
}

INSTANTIATE_TEST_SUITE_P(Rows, WrongAppTable, ::testing::ValuesIn(kWrongAppRows),
                         zq::testsupport::rowName<WrongAppRow>);

// The person moved within the captured application while the rewrite was on its way: the first
// write would land wherever the focus is now.
struct WrongPlaceRow {
  const char* name;
  std::function<void(Fixture&)> moveAway;  // after the capture, before the apply
  // fastPolish drives polish(true) and moves away after the capture; reason is both the expected
  // log reason and the key passed to refusalMessage.
  bool fastPolish;
  const char* reason;
};

// A fresh text area of the given process holding "A bcd efg" with range {2, 3} selected: offset 2,
// length 3, which is "bcd".
std::shared_ptr<zq::platform::testing::FakeAxElement> textField(qint64 pid) {
  auto field = zq::platform::testing::FakeAxElement::make(QStringLiteral("AXTextArea"), pid);
  field->setText(QStringLiteral("A bcd efg"), zq::ax::Range{2, 3});
  return field;
}

// The first three rows change or clear the focused element, so the reason is focusChanged. The
// last also clears it, focuses window 702 and makes refocus fail, so the reason is windowChanged.
const WrongPlaceRow kWrongPlaceRows[] = {
    {"another field focused, review apply", [](Fixture& t) { t.focused = textField(Fixture::kEditorPid); }, false,
     "focusChanged"},
    {"another field focused, Fast Polish", [](Fixture& t) { t.focused = textField(Fixture::kEditorPid); }, true,
     "focusChanged"},
    {"focus left the field, review apply", [](Fixture& t) { t.focused = nullptr; }, false, "focusChanged"},
    {"another window of the application, refocus fails, review apply",
     [](Fixture& t) {
       t.focused = nullptr;
       t.workspace.focusWindow(702);
       t.workspace.setActivationTakesEffect(false);
     },
     false, "windowChanged"},
};
using WrongPlaceTable = zq::testsupport::RewriteControllerTable<WrongPlaceRow>;

TEST_P(WrongPlaceTable, NothingIsWrittenWhenTheFocusMovedWithinTheApplication) {
  const WrongPlaceRow& row = GetParam();
  // Two windows of the editor, with 701 focused at the capture.
  workspace.addWindow(701, kEditorPid);
  workspace.addWindow(702, kEditorPid);
  workspace.focusWindow(701);
  // The window row captures with no focused element; its moveAway also leaves none, so only the
  // window differs between capture and apply.
  const bool windowRow = QString::fromLatin1(row.reason) == QLatin1String("windowChanged");
  focused = windowRow ? nullptr : zq::ax::ElementRef(textField(kEditorPid));
  StdoutCapture out;
  polish(row.fastPolish);
  // For Fast Polish, 250 ms is enough for the capture (asserted) but not for the answer; the move
  // falls in between and runAll delivers the answer, which starts the write.
  if (row.fastPolish) {
    platform.scheduler.advance(250ms);  // captured; the answer is on its way
    ASSERT_TRUE(calls.contains("beginCaptureContext"));
    row.moveAway(*this);
    runAll();
  } else {
    // For a review, runAll reaches the review window first; the move then happens before the
    // apply.
    runAll();
    row.moveAway(*this);
    EXPECT_EQ(applyReview(), false);
  }
  const QStringList lines = out.lines();
  EXPECT_TRUE(writeCalls().isEmpty()) << writeCalls().join(',').toStdString();
  EXPECT_EQ(matching(lines, QStringLiteral("stage=apply-refused reason=") + row.reason).size(), 1);
  EXPECT_TRUE(undo.undoStack.isEmpty());
  ASSERT_NE(review(), nullptr);
  EXPECT_EQ(review()->statusMessage(), RewriteController::refusalMessage(row.reason, QStringLiteral("Editor")));
  EXPECT_EQ(review()->finalText(), QStringLiteral("BCD")) << "the rewrite is there to copy";
}

INSTANTIATE_TEST_SUITE_P(Rows, WrongPlaceTable, ::testing::ValuesIn(kWrongPlaceRows),
                         zq::testsupport::rowName<WrongPlaceRow>);

TEST_F(RewriteControllerApplyTest, ApplyBringsBackTheCapturedWindowNotTheApplicationsTopmost) {
  workspace.addWindow(701, kEditorPid);
  workspace.addWindow(702, kEditorPid);
  workspace.focusWindow(701);
  polish();
  runAll();
  // The person opened the application's other window while reading the review.
  workspace.focusWindow(702);
  EXPECT_EQ(applyReview(), true);
  ASSERT_FALSE(workspace.windowActivationRequests().isEmpty()) << "the window itself was asked to come forward";
  // The activation is asked for window 701, the captured one, not 702, the one the person opened.
  EXPECT_EQ(workspace.windowActivationRequests().last(), 701u);
  // windowsAtWrites records the focused window at each write: one write, in 701.
  EXPECT_EQ(windowsAtWrites, QList<quint64>{701});
}

TEST_F(RewriteControllerApplyTest, TheSameFieldThroughAnotherReferenceIsWrittenInto) {
  auto field = textField(kEditorPid);
  focused = field;
  polish();
  runAll();
  // An alias is another reference to the same field; the apply still writes, as the field is not
  // taken for a different one.
  focused = field->makeAlias();
  EXPECT_EQ(applyReview(), true);
  EXPECT_EQ(writeCalls(), QStringList{"replaceSelectedTextSmart"});
}

// The selection changed in the captured field while the backend or the review waited.
struct SelectionRow {
  const char* name;
  std::function<void(zq::platform::testing::FakeAxElement&)> change;
  // captureByClipboard plants a selection-only capture of "bcd", which carries no range in the
  // field.
  bool captureByClipboard;
  bool written;
  // When set, the field's selection after the write must equal it; the controller selects the
  // captured range again before writing.
  std::optional<zq::ax::Range> selectionAtWrite;  // when written
};

// The capture holds "bcd" at {2, 3}. If the selection was cleared or moved but "A bcd efg" still
// reads "bcd" there, the range is selected again and written over. "A xyz efg" reads "xyz" there,
// and "New A bcd efg" has shifted "bcd" to offset 6, so both refuse. A clipboard capture has no
// range to check, a host that refuses the new selection also refuses, and a field exposing neither
// value nor selection is written without a check.
const SelectionRow kSelectionRows[] = {
    {"selection intact", [](auto&) {}, false, true, zq::ax::Range{2, 3}},
    {"selection cleared, range still holds the text",
     [](auto& f) {
       f.setSelection({5, 0});
     },
     false, true, zq::ax::Range{2, 3}},
    {"another selection, range still holds the text",
     [](auto& f) {
       f.setSelection({6, 3});
     },
     false, true, zq::ax::Range{2, 3}},
    {"selection cleared, text edited there",
     [](auto& f) {
       f.setText(QStringLiteral("A xyz efg"), {5, 0});
     },
     false,
     false,
     {}},
    {"selection cleared, text moved",
     [](auto& f) {
       f.setText(QStringLiteral("New A bcd efg"), {0, 0});
     },
     false,
     false,
     {}},
    {"selection cleared, clipboard capture knows no range",
     [](auto& f) {
       f.setSelection({5, 0});
     },
     true,
     false,
     {}},
    {"selection cleared, the host refuses a new selection",
     [](auto& f) {
       f.setSelection({5, 0});
       f.setWriteError(zq::ax::Attribute::SelectedTextRange, zq::ax::Error::CannotComplete);
     },
     false,
     false,
     {}},
    {"a field that tells nothing of its text",
     [](auto& f) {
       f.setExposesValue(false);
       f.setExposesSelectedText(false);
     },
     false,
     true,
     {}},
};
using SelectionTable = zq::testsupport::RewriteControllerTable<SelectionRow>;

TEST_P(SelectionTable, TheFirstWriteGoesOverTheCapturedSelectionOrNowhere) {
  const SelectionRow& row = GetParam();
  auto field = textField(kEditorPid);
  focused = field;
  // The focused element and the tree's focus are set to the same field.
  tree.setFocused(field);
  if (row.captureByClipboard) {
    captured = zq::CapturedText::selectionOnly(QStringLiteral("bcd"), zq::CapturedText::Origin::hostSelection);
  }
  polish();
  runAll();
  // The change comes after the review is shown and before the apply, the window in which the
  // person could have touched the field.
  row.change(*field);
  StdoutCapture out;
  const std::optional<bool> done = applyReview();
  if (row.written) {
    EXPECT_EQ(done, true);
    EXPECT_EQ(writeCalls(), QStringList{"replaceSelectedTextSmart"});
    if (row.selectionAtWrite) {
      EXPECT_EQ(field->selection(), *row.selectionAtWrite);
    }
  } else {
    EXPECT_EQ(done, false);
    EXPECT_TRUE(writeCalls().isEmpty()) << writeCalls().join(',').toStdString();
    EXPECT_EQ(matching(out.lines(), "stage=apply-refused reason=selectionChanged").size(), 1);
    ASSERT_NE(review(), nullptr);
    EXPECT_TRUE(review()->statusMessage().has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SelectionTable, ::testing::ValuesIn(kSelectionRows),
                         zq::testsupport::rowName<SelectionRow>);

// Every way a text is taken, and what the apply makes of the field afterwards. The field holds
// "A bcd efg"; the scripted writes act on it as the host would (replacing its selection), so each
// row shows where the rewrite landed, or why nothing was written.
struct CaptureRouteRow {
  const char* name;
  // Accessibility rows capture from the field's own range; the other origins get a selection-only
  // capture planted by the test.
  zq::CapturedText::Origin origin;
  // The field at the capture, and what the person did before the apply.
  std::function<void(zq::platform::testing::FakeAxElement&)> atCapture;
  std::function<void(zq::platform::testing::FakeAxElement&)> meanwhile;
  bool fastPolish;
  QString fieldAfter;   // the whole field once the apply is done
  const char* refusal;  // the refusal reason, or null when written
};

using Origin = zq::CapturedText::Origin;
using Field = zq::platform::testing::FakeAxElement;

// A host whose selection is reported a unit late while its caret is right (the capture distrusts
// that selection and copies), as a browser's is after characters its offsets miss.
void caretApart(Field& f) { f.setReportedSelectionShift(1); }
// Offset 5 is just after "bcd" in "A bcd efg".
void caretAt5(Field& f) { f.setSelection({5, 0}); }
void nothing(Field&) {}
// The person selected other text of the field.
void selectOther(Field& f) { f.setSelection({6, 3}); }

// Trusted-range rows replace "bcd" in place, giving "A BCD efg", unless the text there changed.
// Copy rows write only if the selection is as it was. Clipboard rows paste at the caret, which
// sits at 5 and has no selection, so the text becomes "A bcdBCD efg". A moved caret or a new
// selection refuses and leaves the field as the person left it.
const CaptureRouteRow kCaptureRouteRows[] = {
    {"trusted range, untouched", Origin::accessibility, nothing, nothing, false, "A BCD efg", nullptr},
    {"trusted range, selection elsewhere, text still there", Origin::accessibility, nothing, selectOther, false,
     "A BCD efg", nullptr},
    {"trusted range, text edited", Origin::accessibility, nothing,
     [](Field& f) {
       f.setText(QStringLiteral("A xyz efg"), {5, 0});
     },
     false, "A xyz efg", "selectionChanged"},
    {"copy, selection unchanged", Origin::hostSelection, caretApart, nothing, false, "A BCD efg", nullptr},
    {"copy, selection unchanged, Fast Polish", Origin::hostSelection, caretApart, nothing, true, "A BCD efg", nullptr},
    {"copy, selection changed", Origin::hostSelection, caretApart, selectOther, false, "A bcd efg", "selectionChanged"},
    {"copy, selection changed, Fast Polish", Origin::hostSelection, caretApart, selectOther, true, "A bcd efg",
     "selectionChanged"},
    {"copy, caret moved", Origin::hostSelection, caretApart,
     [](Field& f) {
       f.setSelection({5, 0});
     },
     false, "A bcd efg", "selectionChanged"},
    {"copy, selection not reported", Origin::hostSelection, [](Field& f) { f.setExposesRange(false); }, nothing, false,
     "A BCD efg", nullptr},
    {"existing clipboard, caret unchanged", Origin::clipboard, caretAt5, nothing, false, "A bcdBCD efg", nullptr},
    {"existing clipboard, caret moved", Origin::clipboard, caretAt5,
     [](Field& f) {
       f.setSelection({9, 0});
     },
     false, "A bcd efg", "selectionChanged"},
    {"existing clipboard, a new selection", Origin::clipboard, caretAt5, selectOther, false, "A bcd efg",
     "selectionChanged"},
    {"existing clipboard, nothing reported", Origin::clipboard,
     [](Field& f) {
       caretAt5(f);
       f.setExposesRange(false);
     },
     nothing, false, "A bcdBCD efg", nullptr},
};
using CaptureRouteTable = zq::testsupport::RewriteControllerTable<CaptureRouteRow>;

TEST_P(CaptureRouteTable, TheRewriteLandsWhereTheTextWasTakenOrTheWindowSaysWhyNot) {
  const CaptureRouteRow& row = GetParam();
  auto field = textField(kEditorPid);
  focused = field;
  tree.setFocused(field);
  row.atCapture(*field);
  // Non-accessibility origins plant the capture, also under the "readExistingClipboard" key, so
  // the existing-clipboard read returns it too.
  if (row.origin != Origin::accessibility) {
    captured = zq::CapturedText::selectionOnly(QStringLiteral("bcd"), row.origin);
    captures["readExistingClipboard"] = captured;
  }
  // Each write pastes its text into the fake field as the host would, so field->text() shows where
  // the rewrite landed.
  duringWrite = [this, field] { field->paste(written.last()); };
  const bool existing = row.origin == Origin::clipboard;
  StdoutCapture out;
  controller->triggerRewrite(row.fastPolish, true, false, existing);
  if (row.fastPolish) {
    platform.scheduler.advance(250ms);  // captured; the answer is on its way
    row.meanwhile(*field);
    runAll();
  } else {
    runAll();
    ASSERT_NE(review(), nullptr);
    row.meanwhile(*field);
    EXPECT_EQ(applyReview(), row.refusal == nullptr);
  }
  const QStringList lines = out.lines();
  EXPECT_EQ(field->text(), row.fieldAfter);
  if (!row.refusal) {
    EXPECT_EQ(writeCalls().size(), 1) << writeCalls().join(',').toStdString();
    EXPECT_TRUE(matching(lines, "stage=apply-refused").isEmpty());
    return;
  }
  EXPECT_TRUE(writeCalls().isEmpty()) << writeCalls().join(',').toStdString();
  EXPECT_EQ(matching(lines, QStringLiteral("stage=apply-refused reason=") + row.refusal).size(), 1);
  ASSERT_NE(review(), nullptr);
  // Existing-clipboard refusals show the caretMoved message whatever reason is logged; the others
  // show the message for their logged reason.
  const QString messageKey = existing ? QStringLiteral("caretMoved") : QString::fromLatin1(row.refusal);
  EXPECT_EQ(review()->statusMessage(), RewriteController::refusalMessage(messageKey, QStringLiteral("Editor")));
  EXPECT_EQ(review()->finalText(), QStringLiteral("BCD")) << "the rewrite is there to copy";
}

INSTANTIATE_TEST_SUITE_P(Rows, CaptureRouteTable, ::testing::ValuesIn(kCaptureRouteRows),
                         zq::testsupport::rowName<CaptureRouteRow>);

// Hosts that report no selection state (no accessible element at all, or one that answers neither
// a selection nor a caret), where the text was copied: the apply copies the host's selection once
// more and writes only over the captured text. The field holds "A bcd efg" with "bcd" selected,
// and the person's clipboard an image and a text.
struct UnreportedRow {
  const char* name;
  bool element;  // the capture had an accessible element (one that reports no selection)
  // It takes the fixture too, so a row can delay the copy or change the front application's
  // chords.
  std::function<void(Fixture&, zq::platform::testing::FakeAxElement&)> meanwhile;
  bool fastPolish;
  const char* check;  // the apply-check line's verdict
  bool written;
};

// The apply copies the host's selection again and compares it with "bcd". A kept selection gives
// copy=same and a write. The caret at 9 (end of text) gives copy=nothing, and {6, 3} ("efg") gives
// copy=other; both refuse. A copy delayed past twice kCopyTimeout also yields nothing. A terminal
// gets no copy (notSent) and is written anyway.
const UnreportedRow kUnreportedRows[] = {
    {"no element, selection kept", false, [](auto&, auto&) {}, false, "copy=same", true},
    {"no element, selection kept, Fast Polish", false, [](auto&, auto&) {}, true, "copy=same", true},
    {"no element, caret moved", false,
     [](auto&, auto& f) {
       f.setSelection({9, 0});
     },
     false, "copy=nothing", false},
    {"no element, caret moved, Fast Polish", false,
     [](auto&, auto& f) {
       f.setSelection({9, 0});
     },
     true, "copy=nothing", false},
    {"no element, another selection", false,
     [](auto&, auto& f) {
       f.setSelection({6, 3});
     },
     false, "copy=other", false},
    {"no element, the copy yields nothing", false,
     [](auto& t, auto&) { t.keys.setCopyDelay(zq::ClipboardCapture::kCopyTimeout * 2); }, false, "copy=nothing", false},
    {"silent element, selection kept", true, [](auto&, auto&) {}, false, "copy=same", true},
    {"silent element, caret moved", true,
     [](auto&, auto& f) {
       f.setSelection({9, 0});
     },
     false, "copy=nothing", false},
    {"silent element, another selection", true,
     [](auto&, auto& f) {
       f.setSelection({6, 3});
     },
     false, "copy=other", false},
    {"silent element, the copy yields nothing", true,
     [](auto& t, auto&) { t.keys.setCopyDelay(zq::ClipboardCapture::kCopyTimeout * 2); }, false, "copy=nothing", false},
    {"a terminal pastes at its prompt", false,
     [](auto& t, auto& f) {
       f.setSelection({9, 0});
       t.keys.setFrontChords(zq::platform::KeyboardSynth::FrontChords::terminal);
     },
     false, "copy=notSent reason=terminal", true},
};
using UnreportedTable = zq::testsupport::RewriteControllerTable<UnreportedRow>;

TEST_P(UnreportedTable, TheHostsSelectionIsCopiedAgainAndOnlyTheCapturedTextIsReplaced) {
  const UnreportedRow& row = GetParam();
  // The person's clipboard holds two entries, an image and a text; it must be whole again at the
  // end.
  const zq::platform::Pasteboard::Contents persons{{
      {QStringLiteral("image/png"), QByteArrayLiteral("\x89PNG-pixels")},
      {QStringLiteral("text/plain"), QByteArrayLiteral("mine")},
  }};
  pasteboard.setContents(persons);
  auto field = textField(kEditorPid);
  // The field reports neither a range nor its selected text, so only a fresh copy can tell what is
  // selected.
  field->setExposesRange(false);
  field->setExposesSelectedText(false);
  tree.setFocused(field);
  // Only element rows give the capture a focused element; the others capture with none.
  if (row.element) focused = field;
  captured = zq::CapturedText::selectionOnly(QStringLiteral("bcd"), Origin::hostSelection);
  // The route's paste lands on the host's selection, as a real paste would.
  duringWrite = [this, field] { field->paste(written.last()); };
  StdoutCapture out;
  polish(row.fastPolish);
  if (row.fastPolish) {
    platform.scheduler.advance(250ms);  // captured; the answer is on its way
    row.meanwhile(*this, *field);
    runAll();
  } else {
    runAll();
    ASSERT_NE(review(), nullptr);
    row.meanwhile(*this, *field);
    EXPECT_EQ(applyReview(), row.written);
  }
  // Runs the clock past the late-copy watch so any late restore has finished before the clipboard
  // is compared.
  platform.scheduler.advance(zq::ClipboardCapture::kLateCopyWatch * 2);
  const QStringList lines = out.lines();
  EXPECT_EQ(matching(lines, QStringLiteral("stage=apply-place origin=hostSelection selection=") +
                                (row.element ? "unreported" : "noElement"))
                .size(),
            1);
  EXPECT_EQ(matching(lines, QStringLiteral("stage=apply-check origin=hostSelection ") + row.check).size(), 1)
      << lines.join('\n').toStdString();
  EXPECT_EQ(pasteboard.contents(), persons) << "the person's clipboard is back whole";
  // No log line may carry the captured text.
  for (const QString& line : lines) EXPECT_FALSE(line.contains(QStringLiteral("bcd"))) << line.toStdString();
  if (row.written) {
    EXPECT_EQ(writeCalls().size(), 1) << writeCalls().join(',').toStdString();
    // Only copy=same rows have "bcd" still selected; the terminal row's caret sits at 9, so its
    // field is not checked.
    if (row.check == std::string("copy=same")) {
      EXPECT_EQ(field->text(), QStringLiteral("A BCD efg"));
    }
    EXPECT_TRUE(matching(lines, "stage=apply-refused").isEmpty());
    return;
  }
  EXPECT_TRUE(writeCalls().isEmpty()) << writeCalls().join(',').toStdString();
  EXPECT_EQ(field->text(), QStringLiteral("A bcd efg"));
  EXPECT_EQ(matching(lines, "stage=apply-refused reason=selectionChanged").size(), 1);
  EXPECT_TRUE(undo.undoStack.isEmpty());
  ASSERT_NE(review(), nullptr);
  EXPECT_EQ(review()->statusMessage(),
            RewriteController::refusalMessage(QStringLiteral("selectionChanged"), QStringLiteral("Editor")));
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreportedTable, ::testing::ValuesIn(kUnreportedRows),
                         zq::testsupport::rowName<UnreportedRow>);

TEST_F(RewriteControllerApplyTest, EachRefusalSaysWhatHappenedAndWhatToDo) {
  struct Case {
    const char* reason;
    const char* says;
  };
  const Case cases[] = {
      {"targetNotFront", "isn\u2019t in front any more"},
      {"windowChanged", "another window of Editor"},
      {"focusChanged", "another field of Editor has the focus"},
      {"selectionChanged", "Select it again and polish"},
      {"caretMoved", "use the clipboard again"},
  };
  QSet<QString> messages;
  for (const Case& c : cases) {
    // Each reason is given the same application name, so messages differ only by reason.
    const QString message = RewriteController::refusalMessage(c.reason, QStringLiteral("Editor"));
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Zenquill didn\u2019t write the rewrite: ")))
        << message.toStdString();
    messages.insert(message);
  }
  // Five distinct messages for five reasons shows none of them share a text.
  EXPECT_EQ(messages.size(), 5) << "one message per reason";
}

TEST_F(RewriteControllerApplyTest, RefusalPicturesShowTheWholeMessage) {
  // A real refusal leaves the review window open with its rewrite; each reason's message, light
  // and dark, must fit the status line whole (it shows two lines at most).
  makeReviewView = [this](zq::DiffOverlayViewModel& model, bool translucent) -> QWidget* {
    zq::DiffOverlayView::Services s;
    s.actions.scheduler = &platform.scheduler;
    s.actions.preferences = &platform.preferences;
    s.actions.pasteboard = &pasteboard;
    s.inputMonitor = &monitor;
    s.submenus = {&platform.scheduler, &screens, &panels, &monitor, &workspace};
    s.translucent = translucent;
    return new zq::DiffOverlayView(model, std::move(s));
  };
  // The controller is dropped before the engine is remade, and both are remade so the new view
  // factory is used.
  controller.reset();
  makeEngine();
  makeController();
  // Kept to be restored after both palettes have been tried.
  const QPalette before = QApplication::palette();
  for (const auto& [palette, look] : {std::pair{zq::testsupport::TestPalettes::light(), QString("light")},
                                      std::pair{zq::testsupport::TestPalettes::dark(), QString("dark")}}) {
    // The desktop's look is there before the window, as it is for the person.
    QApplication::setPalette(palette);
    auto field = textField(kEditorPid);
    focused = field;
    // Each polish is spaced 400 ms from the previous one, as the other repeated polishes here are.
    platform.scheduler.advance(400ms);
    polish();
    runAll();
    // Range {2, 3} now reads "bxd", not "bcd", and nothing is selected, so the apply refuses and
    // the window stays open.
    field->setText(QStringLiteral("A bxd efg"), {5, 0});
    ASSERT_EQ(applyReview(), false);
    ASSERT_NE(engine->diffWindow(), nullptr);
    QWidget& window = *engine->diffWindow();
    auto* view = qobject_cast<zq::DiffOverlayView*>(engine->diffWindow()->content());
    ASSERT_NE(view, nullptr);
    for (const char* reason : {"selectionChanged", "caretMoved", "focusChanged", "windowChanged", "targetNotFront"}) {
      SCOPED_TRACE(std::string(reason) + " " + look.toStdString());
      // A long application name, as people's applications have.
      const QString message = RewriteController::refusalMessage(reason, QStringLiteral("LibreOffice Writer"));
      review()->setStatusMessage(message);
      QApplication::processEvents();
      zq::ReviewStatusBox* status = view->statusBox();
      ASSERT_TRUE(status->isVisible());
      EXPECT_EQ(status->shownMessage(), message);
      const QLabel* label = nullptr;
      for (const QLabel* candidate : status->findChildren<QLabel*>())
        if (candidate->text() == message) label = candidate;
      ASSERT_NE(label, nullptr);
      // The label's height at its current width must fit its maximum height, or the message is
      // cut.
      EXPECT_LE(label->heightForWidth(label->width()), label->maximumHeight()) << "the message is cut";
      EXPECT_TRUE(view->diffArea()->isVisible()) << "the rewrite is there to copy";
      // The window takes the height of its new content a turn later, as it does on screen: the
      // picture shows it then.
      QApplication::processEvents();
      runAll();
      QApplication::processEvents();
      EXPECT_FALSE(zq::testsupport::Screenshots::save(window, QStringLiteral("review-refused-%1-%2").arg(reason, look))
                       .isEmpty());
    }
    // The window is closed before the next palette's polish.
    review()->onClose()();
    runAll();
  }
  QApplication::setPalette(before);
}

TEST_F(RewriteControllerApplyTest, DeleteThenPasteIsToldWhereTheTextBeginsOnlyByASelectionRange) {
  writeStrategies[kEditor] = WriteStrategy::deleteThenPaste;
  polish();
  runAll();
  EXPECT_EQ(applyReview(), true);
  // captured isn't reset afterwards, so the second and third rounds both use this selection-only
  // capture.
  captured = zq::CapturedText::selectionOnly(QStringLiteral("bcd"), zq::CapturedText::Origin::hostSelection);
  platform.scheduler.advance(400ms);
  polish();
  runAll();
  EXPECT_EQ(applyReview(), true);
  // And the native chain's fallback.
  writeStrategies.clear();
  writeResults = {{"replaceSelectedTextSmart", false}, {"replaceSelectedText", false}};
  platform.scheduler.advance(400ms);
  polish();
  runAll();
  EXPECT_EQ(applyReview(), true);
  // Only the first round's capture has a range in the field, whose start 2 is passed on; the
  // selection-only captures pass nullopt.
  EXPECT_EQ(deleteThenPasteLocations, (QList<std::optional<int64_t>>{2, std::nullopt, std::nullopt}));
}

TEST_F(RewriteControllerApplyTest, NoUsageIsRecordedUnderAnEmptyIdentifier) {
  // Nothing in front at all: the window of the text had no application the desktop could name.
  workspace.removeApplication(kEditorPid);
  // Fast Polish writes without a review, so the whole path runs with no front application.
  polish(true);
  runAll();
  ASSERT_FALSE(writeCalls().isEmpty());
  EXPECT_FALSE(usage.contains(QString())) << usage.join(',').toStdString();
}

// A hot key pressed while a write waits (its waits serve the event loop) must not start a capture
// whose copy and clipboard save interleave with the write.
struct NestedActivationRow {
  // apply runs one apply route to its end; the test's duringWrite hook fires inside its write.
  const char* name;
  std::function<void(Fixture&)> apply;
};

const NestedActivationRow kNestedActivationRows[] = {
    {"review apply",
     [](Fixture& t) {
       t.polish();
       t.runAll();
       t.platform.scheduler.advance(400ms);
       EXPECT_EQ(t.applyReview(), true);
     }},
    {"suggestions window pick",
     [](Fixture& t) {
       t.provider->result = SuggestionFetchResult::success({Fixture::suggestion("B"), Fixture::suggestion("C")});
       t.polish();
       t.runAll();
       t.platform.scheduler.advance(400ms);
       ASSERT_TRUE(t.onPick);
       t.onPick(t.windowSuggestions.first());
       t.runAll();
     }},
};
using NestedActivationTable = zq::testsupport::RewriteControllerTable<NestedActivationRow>;

TEST_P(NestedActivationTable, AnActivationDuringTheApplyIsDebounced) {
  int nested = 0;
  // The hook presses the hot key once, inside the write.
  duringWrite = [this, &nested] {
    ++nested;
    polish();
  };
  StdoutCapture out;
  GetParam().apply(*this);
  const QStringList lines = out.lines();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(matching(lines, "stage=invoke").size(), 1) << "only the first activation was accepted";
  EXPECT_EQ(matching(lines, "stage=debounced reason=inFlight").size(), 1);
  // A single beginCaptureContext shows the nested press started no capture.
  EXPECT_EQ(calls.count("beginCaptureContext"), 1);
  // Once the write's clipboard restore has run, the next press is taken again.
  duringWrite = nullptr;
  // The apply is over once the helper returns, so the next press must be accepted.
  EXPECT_FALSE(controller->isApplyInProgress());
  StdoutCapture next;
  polish();
  EXPECT_EQ(matching(next.lines(), "stage=invoke").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, NestedActivationTable, ::testing::ValuesIn(kNestedActivationRows),
                         zq::testsupport::rowName<NestedActivationRow>);

TEST_F(RewriteControllerApplyTest, ActivityWindowRefreshSeesTheNewRow) {
  QTemporaryDir dir;
  // A real store in a temporary directory, so the refresh reads rows actually written.
  zq::LocalRewriteStore store(platform.scheduler, dir.filePath("rewrites.sqlite"));
  historyStore = &store;
  writeResults.clear();
  std::vector<zq::LocalRewriteEntry> listed;
  // What the activity window does: reload through the store when told.
  auto token = platform.notifications.addObserver(
      RewriteController::kActivityWindowRefresh, [&store, &listed](const zq::platform::Notification&) {
        store.fetchEntries(10, [&listed](std::vector<zq::LocalRewriteEntry> entries) { listed = std::move(entries); });
      });
  provider->result = SuggestionFetchResult::success({suggestion("BCD", {})});
  // Two rounds; the second passes true to applyReview, and the list must grow by one each round.
  for (int round = 0; round < 2; ++round) {
    polish();
    runAll();
    applyReview(QStringLiteral("BCD"), round == 1);
    // Waits for the store's queued work before runAll lets the refresh's fetch deliver its result.
    store.waitUntilIdle();
    runAll();
    ASSERT_EQ(listed.size(), static_cast<size_t>(round + 1));
    platform.scheduler.advance(400ms);
  }
  // listed.front() is taken as the newest row, the second round's, which is the liked one.
  const zq::LocalRewriteEntry& newest = listed.front();
  EXPECT_EQ(newest.hostAppId, kEditor);
  EXPECT_EQ(newest.userId, "install-1");
  EXPECT_EQ(newest.originalText, "bcd");
  EXPECT_EQ(newest.rewrittenText, "BCD");
  EXPECT_EQ(newest.entryPoint, "auto");
  EXPECT_EQ(newest.captureSource, "primary");
  EXPECT_FALSE(newest.writingTraitIDs.has_value()) << "no traits: NULL";
  EXPECT_TRUE(newest.isLiked);
  store.stop();
}

}  // namespace
