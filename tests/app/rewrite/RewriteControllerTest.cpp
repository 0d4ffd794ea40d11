/*
 * Exercises the rewrite controller through its fixture on virtual time. Tables of rows drive the
 * activation guard, the refocus of the last target application, the wait for a held hot key, the
 * read strategy that picks the capture call, and the handling of an empty capture. Each test sets
 * fixture knobs such as captures, the front pid, the onboarding snapshot or read strategies before
 * calling polish(). It then advances the scheduler and checks the recorded calls, stdout lines and
 * events. A StdoutCapture only sees lines printed after it is created, so it is made just before
 * the calls whose output is checked.
 */
#include "tests/app/rewrite/RewriteControllerFixture.h"

using namespace std::chrono_literals;
using zq::OnboardingSnapshot;
using zq::ReadStrategy;
using zq::RewriteController;
using zq::testsupport::StdoutCapture;

namespace {

// An empty subclass, so plain TEST_F tests get the same fixture setup as the parameterized tables.
class RewriteControllerTest : public zq::testsupport::RewriteControllerFixture {};
using Fixture = zq::testsupport::RewriteControllerFixture;

// ---- Activation ----

struct ActivationRow {
  // Row label, handed to rowName when the suite is instantiated.
  const char* name;
  std::function<void(Fixture&)> before;  // leaves the controller idle or busy
  // Virtual time that passes between the row's setup and the polish() under test.
  zq::platform::Millis wait;
  // Whether that polish() starts a request, checked by the next request id growing by exactly one.
  bool accepted;
  // A substring that at least one captured stdout line must match.
  const char* line;
};

// Runs one cycle that ends without text, so that the rows can measure their wait from a known
// cycle end; it uses request id 1.
void emptyCycle(Fixture& t) {
  t.captures["captureSelection"] = std::nullopt;  // an empty capture ends the cycle
  t.polish();
  t.platform.scheduler.advance(200ms);  // the refocus; the cycle ends now
}

// Reading the rows: a wait of 100 ms after a cycle end is dropped with deltaMs=100, 350 ms is
// accepted and gets id 2 after the empty cycle's id 1, and a wall clock set back an hour still
// lets a 400 ms wait through.
const ActivationRow kActivationRows[] = {
    {"in flight", [](Fixture& t) { t.polish(); }, 0ms, false, "stage=debounced reason=inFlight allowClipboard=1"},
    {"100 ms after a cycle end", emptyCycle, 100ms, false,
     "stage=debounced reason=timeWindow deltaMs=100 allowClipboard=1"},
    {"350 ms after a cycle end", emptyCycle, 350ms, true,
     "stage=invoke allowClipboard=1 accepted=1 forceClipboard=0 useExisting=0 requestId=2"},
    {"clock set back an hour",
     [](Fixture& t) {
       emptyCycle(t);
       // Only the wall clock moves back; the scheduler's own time keeps going forward.
       t.platform.scheduler.setWallNow(t.platform.scheduler.wallNow().addSecs(-3600));
     },
     400ms, true, "requestId=2"},
};

using ActivationTable = zq::testsupport::RewriteControllerTable<ActivationRow>;

TEST_P(ActivationTable, Guard) {
  const ActivationRow& row = GetParam();
  row.before(*this);
  // The id the next accepted call would take; comparing it before and after the call shows whether
  // a request began.
  const int idBefore = controller->nextRewriteRequestId();
  platform.scheduler.advance(row.wait);
  // Set right before the call, so the check below proves that polish() clears it on every path,
  // including a dropped call.
  recentOfflineError = true;
  StdoutCapture out;
  polish();
  const QStringList lines = out.lines();
  EXPECT_FALSE(recentOfflineError) << "cleared on every call, also a dropped one";
  // On failure, prints every captured line so the row's mismatch can be read.
  ASSERT_FALSE(matching(lines, row.line).isEmpty()) << lines.join('\n').toStdString();
  EXPECT_EQ(controller->nextRewriteRequestId(), row.accepted ? idBefore + 1 : idBefore);
}

INSTANTIATE_TEST_SUITE_P(Rows, ActivationTable, ::testing::ValuesIn(kActivationRows),
                         zq::testsupport::rowName<ActivationRow>);

// Request ids count up from 1 for the controller, and overlay sequences count per request, so
// request 2 starts again at 1; a new request is not yet in the finalized set.
TEST_F(RewriteControllerTest, RequestIdsAndSequences) {
  EXPECT_EQ(controller->beginRewriteRequest(), 1);
  EXPECT_EQ(controller->nextOverlaySequence(1), 1);
  EXPECT_EQ(controller->nextOverlaySequence(1), 2);
  EXPECT_EQ(controller->beginRewriteRequest(), 2);
  EXPECT_EQ(controller->nextOverlaySequence(2), 1);
  EXPECT_FALSE(controller->isRequestIdInSet(1, RewriteController::RequestSet::finalized));
}

// Our own pid becoming active is not kept as the target while onboarding is off; the line compare
// shows that only the second update logs a change.
TEST_F(RewriteControllerTest, OwnActivationIsNoTargetOutsideOnboarding) {
  StdoutCapture out;
  controller->updateLastTargetApp({kOurPid, kOurs, QStringLiteral("Zenquill"), {}});
  EXPECT_FALSE(controller->lastTargetApp());
  // The onboarding snapshot is read when the update runs, so flipping it here changes the outcome
  // of the very next call.
  onboardingState.isActive = true;
  controller->updateLastTargetApp({kOurPid, kOurs, QStringLiteral("Zenquill"), {}});
  ASSERT_TRUE(controller->lastTargetApp());
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac][Rewrite] Active app changed. Updated lastTargetApp=ai.zenquill.mac"});
}

// ---- Refocus ----

struct RefocusRow {
  const char* name;
  // Pid put in front before polish().
  qint64 front;
  // When false, activation requests are recorded but the front app does not change.
  bool activationTakesEffect;
  // Fixture setting for the accessibility settle: 0 gives "ready attempts=0", while 100 outlasts
  // the five attempts and logs a timeout.
  int focusedAfterChecks;
  zq::platform::Millis captureAt;  // when the capture step starts
  // Expected count of activation requests, both on the workspace and on the accessibility tree.
  int activations;
  QStringList lines;
};

// Worked rows: with the editor in front, one activation and capture at 200 ms; a settle timeout of
// five attempts pushes capture to 500 ms; with us stuck in front, two retries plus a fallback make
// three activations and capture at 600 ms.
const RefocusRow kRefocusRows[] = {
    {"front at 0.2 s",
     Fixture::kEditorPid,
     true,
     0,
     200ms,
     1,
     {"stage=check-self-target frontApp=org.example.Editor ourBundleId=ai.zenquill.mac isOnboardingPractice=false",
      "stage=refocus target=org.example.Editor reason=ensureFrontmost current=org.example.Editor",
      "stage=refocus axSet=1 target=org.example.Editor", "stage=refocus success target=org.example.Editor",
      "stage=ax-settle ready attempts=0"}},
    {"settle times out",
     Fixture::kEditorPid,
     true,
     100,
     500ms,
     1,
     {"stage=refocus success target=org.example.Editor", "stage=ax-settle timeout attempts=5"}},
    {"never front",
     Fixture::kOurPid,
     false,
     0,
     600ms,
     3,
     {"stage=refocus target=org.example.Editor reason=weAreFrontmost",
      "stage=refocus retry remaining=2 current=ai.zenquill.mac expected=org.example.Editor",
      "stage=refocus retry remaining=1 current=ai.zenquill.mac expected=org.example.Editor",
      "stage=refocus fallback current=ai.zenquill.mac expected=org.example.Editor"}},
};
using RefocusTable = zq::testsupport::RewriteControllerTable<RefocusRow>;

// Pins the capture start to captureAt exactly: no capture 1 ms before it, a capture at that
// moment.
TEST_P(RefocusTable, Sequence) {
  const RefocusRow& row = GetParam();
  focusedAfterChecks = row.focusedAfterChecks;
  controller->updateLastTargetApp({kEditorPid, kEditor, QStringLiteral("Editor"), {}});
  workspace.bringToFront(row.front);
  workspace.setActivationTakesEffect(row.activationTakesEffect);
  StdoutCapture out;
  polish();
  platform.scheduler.advance(row.captureAt - 1ms);
  EXPECT_FALSE(calls.contains("beginCaptureContext")) << "no capture before the refocus ended";
  platform.scheduler.advance(1ms);
  EXPECT_TRUE(calls.contains("beginCaptureContext"));
  const QStringList lines = out.lines();
  for (const QString& expected : row.lines) {
    EXPECT_FALSE(matching(lines, expected).isEmpty()) << expected.toStdString();
  }
  EXPECT_EQ(workspace.activationRequests().size(), row.activations);
  // Each activation also asks the accessibility tree to focus the app, so both counts equal
  // row.activations.
  EXPECT_EQ(tree.focusedApplicationRequests().size(), row.activations);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefocusTable, ::testing::ValuesIn(kRefocusRows), zq::testsupport::rowName<RefocusRow>);

// With no last target recorded, the refocus is skipped and the capture runs synchronously inside
// polish(), with no scheduler advance at all.
TEST_F(RewriteControllerTest, NoTargetCapturesInline) {
  workspace.bringToFront(kOurPid);
  StdoutCapture out;
  polish();
  EXPECT_TRUE(calls.contains("beginCaptureContext")) << "captured inside the call";
  EXPECT_FALSE(matching(out.lines(), "stage=refocus skip reason=noTarget").isEmpty());
}

// The person holds the chord a moment: nothing is read until its key is up (at most a second).
struct HeldChordRow {
  const char* name;
  // true for the fast variant, which writes straight back with replaceSelectedTextSmart; false
  // opens a review.
  bool fastPolish;
  // nullopt keeps the key down for the whole test.
  std::optional<zq::platform::Millis> releasedAfter;
  // Time from the start by which the capture must have begun.
  zq::platform::Millis capturedBy;
};

// Released at 600 ms, the capture follows by 1000 ms; never released, the wait gives up at about
// one second, and the capture is checked at 1400 ms.
const HeldChordRow kHeldChordRows[] = {
    {"Polish, released after 600 ms", false, 600ms, 1000ms},
    {"Fast Polish, released after 600 ms", true, 600ms, 1000ms},
    {"Polish, never released", false, std::nullopt, 1400ms},
};
using HeldChordTable = zq::testsupport::RewriteControllerTable<HeldChordRow>;

TEST_P(HeldChordTable, TheCaptureWaitsForTheRelease) {
  const HeldChordRow& row = GetParam();
  hotKeyHeld = true;
  const zq::platform::Millis start = platform.scheduler.now();
  polish(row.fastPolish);
  // Rows that are never released poll up to the one-second cap.
  const zq::platform::Millis heldUntil = row.releasedAfter.value_or(zq::platform::Millis(1000));
  // Polls in 20 ms steps and stops 20 ms short of release, so each poll still sees the key down;
  // for a 600 ms row, the loop ends at 580 ms.
  while (platform.scheduler.now() - start < heldUntil - 20ms) {
    platform.scheduler.advance(20ms);
    ASSERT_FALSE(calls.contains("beginCaptureContext"))
        << "read while the key was down, at " << (platform.scheduler.now() - start).count() << " ms";
  }
  if (row.releasedAfter) {
    // The last 20 ms step reaches the release time, for example 600 ms, before the key goes up.
    platform.scheduler.advance(20ms);
    hotKeyHeld = false;
  }
  // Covers the rest of the way to capturedBy: 1000 − 600 = 400 ms after a release, or 1400 − 980 =
  // 420 ms when the loop stopped at the cap.
  platform.scheduler.advance(row.capturedBy - (platform.scheduler.now() - start));
  EXPECT_TRUE(calls.contains("beginCaptureContext"));
  // Drains the remaining work so the write or the review exists before it is checked.
  runAll();
  if (row.fastPolish) {
    EXPECT_EQ(writeCalls(), QStringList{"replaceSelectedTextSmart"});
  } else {
    ASSERT_NE(review(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldChordTable, ::testing::ValuesIn(kHeldChordRows),
                         zq::testsupport::rowName<HeldChordRow>);

// In onboarding step 4, the controller asks to refocus onboarding instead of activating another
// app, and it polls until our window is in front before capturing.
TEST_F(RewriteControllerTest, OnboardingPracticeWaitsForOurWindow) {
  onboardingState = OnboardingSnapshot{true, 4, 0};
  int restores = 0;
  // Counts the practice restore-selection notifications; two are expected by the time the capture
  // begins.
  auto token = platform.notifications.addObserver(RewriteController::kPracticeRestoreSelection,
                                                  [&restores](const zq::platform::Notification&) { ++restores; });
  StdoutCapture out;
  polish();
  EXPECT_TRUE(calls.contains("refocusOnboarding"));
  platform.scheduler.advance(150ms);  // checks at 50 and 150 ms find the editor in front
  workspace.bringToFront(kOurPid);
  // 150 + 179 = 329 ms; the capture is due at 330 ms, which is the 250 ms find plus 80 ms.
  platform.scheduler.advance(179ms);  // found at 250 ms, continues 80 ms later
  EXPECT_FALSE(calls.contains("beginCaptureContext"));
  platform.scheduler.advance(1ms);
  EXPECT_TRUE(calls.contains("beginCaptureContext"));
  const QStringList lines = out.lines();
  EXPECT_FALSE(matching(lines, "stage=onboarding-focus-wait attempt=1 front=org.example.Editor").isEmpty());
  EXPECT_FALSE(matching(lines, "stage=onboarding-focus-restored front=ai.zenquill.mac attempts=2").isEmpty());
  EXPECT_EQ(restores, 2);
  EXPECT_TRUE(workspace.activationRequests().isEmpty()) << "no other application is activated";
}

// ---- Capture ----

struct ReadRow {
  const char* name;
  // nullopt leaves the fixture's default, which the "none" row shows reads with captureSelection.
  std::optional<ReadStrategy> strategy;
  // Makes the clipboard capture return nothing, forcing the AX fallback.
  bool clipboardEmpty;
  bool axEmpty;
  QStringList captures;
};

// The fallback strategies call the second capture only when the first one comes back empty;
// otherwise only the first is made.
const ReadRow kReadRows[] = {
    {"none", std::nullopt, false, false, {"captureSelection"}},
    {"automatic", ReadStrategy::automatic, false, false, {"captureSelection"}},
    {"ax", ReadStrategy::axSmartRead, false, false, {"captureSelectionAXOnly"}},
    {"clipboard", ReadStrategy::clipboardCopy, false, false, {"captureSelectionByClipboard"}},
    {"clipboard empty then ax",
     ReadStrategy::clipboardWithAXFallback,
     true,
     false,
     {"captureSelectionByClipboard", "captureSelectionAXOnly"}},
    {"clipboard first", ReadStrategy::clipboardWithAXFallback, false, false, {"captureSelectionByClipboard"}},
    {"ax empty then clipboard",
     ReadStrategy::axWithClipboardFallback,
     false,
     true,
     {"captureSelectionAXOnly", "captureSelectionByClipboard"}},
};

using ReadTable = zq::testsupport::RewriteControllerTable<ReadRow>;

TEST_P(ReadTable, StrategyChoosesTheCapture) {
  const ReadRow& row = GetParam();
  // Strategies are keyed by bundle id; the editor is the target here.
  if (row.strategy) readStrategies[kEditor] = *row.strategy;
  if (row.clipboardEmpty) captures["captureSelectionByClipboard"] = std::nullopt;
  if (row.axEmpty) captures["captureSelectionAXOnly"] = std::nullopt;
  polish();
  runAll();
  // Keeps only the capture* calls, in call order, since the fallback rows check order too.
  QStringList made;
  for (const QString& call : calls) {
    if (call.startsWith("capture")) made << call;
  }
  EXPECT_EQ(made, row.captures);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadTable, ::testing::ValuesIn(kReadRows), zq::testsupport::rowName<ReadRow>);

// Even when the refocus falls back with us in front, the read strategy is taken from the target
// app (clipboard), not from our own.
TEST_F(RewriteControllerTest, WhileWeAreInFrontTheTargetsStrategyDecides) {
  readStrategies[kEditor] = ReadStrategy::clipboardCopy;
  readStrategies[kOurs] = ReadStrategy::axSmartRead;
  controller->updateLastTargetApp({kEditorPid, kEditor, QStringLiteral("Editor"), {}});
  workspace.bringToFront(kOurPid);
  workspace.setActivationTakesEffect(false);  // the refocus falls back with us in front
  polish();
  runAll();
  EXPECT_TRUE(calls.contains("captureSelectionByClipboard"));
  EXPECT_FALSE(calls.contains("captureSelectionAXOnly"));
}

struct EmptyRow {
  const char* name;
  OnboardingSnapshot onboarding;
  // Whether the no-selection panel is expected after the empty capture.
  bool panel;
};

// The panel appears with no onboarding and at the setup-check row, and it is suppressed in
// shortcut practice and in the first polish.
const EmptyRow kEmptyRows[] = {{"no onboarding", {}, true},
                               {"shortcut practice", {true, 3, 2}, false},
                               {"first polish", {true, 4, 0}, false},
                               {"setup check", {true, 3, 1}, true}};

using EmptyCaptureTable = zq::testsupport::RewriteControllerTable<EmptyRow>;

TEST_P(EmptyCaptureTable, PanelExceptAtOnboardingMoments) {
  const EmptyRow& row = GetParam();
  onboardingState = row.onboarding;
  // At step 4 the controller waits for our own window, as the onboarding test above shows, so we
  // are put in front; the failure event then names our bundle as host.
  if (row.onboarding.isActive && row.onboarding.currentStep == 4) workspace.bringToFront(kOurPid);
  captures["captureSelection"] = std::nullopt;
  // Even with text on the clipboard, the result is logged as empty and the cycle is abandoned.
  pasteboard.setString(QStringLiteral("on the clipboard"));
  StdoutCapture out;
  polish();
  platform.scheduler.advance(1s);  // the panel closes by itself later
  const QStringList lines = out.lines();
  EXPECT_FALSE(matching(lines, "capture=primary result=empty").isEmpty());
  EXPECT_FALSE(matching(lines, "stage=abandon reason=noCapturedText").isEmpty());
  // A panel exists exactly for the rows that expect one.
  EXPECT_EQ(engine->noSelectionWindow() != nullptr, row.panel);
  EXPECT_FALSE(controller->isRewriteInProgress());
  EXPECT_TRUE(events.contains("rewrite_capture_failed retry=false strategy=automatic host=" +
                              (row.onboarding.currentStep == 4 ? kOurs : kEditor)))
      << events.join('\n').toStdString();
  // Clearing the capture context is the last recorded call, coming after the abandon.
  EXPECT_EQ(calls.last(), QStringLiteral("clearCaptureContext"));
}

INSTANTIATE_TEST_SUITE_P(Rows, EmptyCaptureTable, ::testing::ValuesIn(kEmptyRows), zq::testsupport::rowName<EmptyRow>);

// After the no-selection panel, a trigger with the existing-clipboard arguments reads the
// clipboard text through readExistingClipboard.
TEST_F(RewriteControllerTest, UseClipboardStartsAnExistingClipboardRequest) {
  captures["captureSelection"] = std::nullopt;
  pasteboard.setString(QStringLiteral("on the clipboard"));
  polish();
  platform.scheduler.advance(1s);
  ASSERT_NE(engine->noSelectionWindow(), nullptr);
  // More than the 350 ms that the activation rows show is enough after a cycle end, so the trigger
  // below is not debounced.
  platform.scheduler.advance(400ms);
  StdoutCapture out;
  // What the panel's "Use Clipboard" button runs.
  captures["readExistingClipboard"] = zq::CapturedText::selectionOnly(QStringLiteral("on the clipboard"));
  controller->triggerRewrite(false, true, false, true);
  runAll();
  EXPECT_TRUE(calls.contains("readExistingClipboard"));
  // len=16 is the length of "on the clipboard".
  EXPECT_FALSE(matching(out.lines(), "capture=existing-clipboard result=success len=16").isEmpty());
}

}  // namespace
