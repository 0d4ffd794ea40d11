/*
 * Checks how RewriteController ends a polish for each kind of fetch outcome and how closing or
 * refreshing the review window interacts with requests still loading. A parameterized table pairs
 * a scripted result with the expected stdout log fragment, the review window's phase and the write
 * calls. Separate tests cover offline detection, refresh limits, cancellation of late answers and
 * the in-progress flag that gates new hot-key presses. Time is virtual: tests advance the
 * scheduler to reach a state mid-fetch and then run it until idle.
 */
#include "tests/app/rewrite/RewriteControllerFixture.h"

using namespace std::chrono_literals;
using zq::RewriteController;
using zq::RewriteFailureKind;
using zq::SuggestionFetchResult;
using zq::testsupport::StdoutCapture;

namespace {

class RewriteControllerOutcomeTest : public zq::testsupport::RewriteControllerFixture {};
using Fixture = zq::testsupport::RewriteControllerFixture;

// line is a substring one stdout line must contain. writes is the exact list writeCalls() must
// equal.
struct OutcomeRow {
  const char* name;
  SuggestionFetchResult result;
  bool autoReplace;
  bool offline;
  QString phase;  // of the review window afterwards; empty: none open
  QString line;
  QStringList writes;
};

zq::Suggestion make(const char* text) { return Fixture::suggestion(QString::fromUtf8(text)); }

// The failure is retryable and is shared by two rows and by the Try-again test.
const SuggestionFetchResult kRateLimited =
    SuggestionFetchResult::failure(QStringLiteral("Zenquill is receiving too many requests."), true,
                                   QStringLiteral("rate_limited"), RewriteFailureKind::rateLimited);

// Each row runs on a fresh SetUp, so provider, flags and recorded calls start from the defaults.
const OutcomeRow kOutcomeRows[] = {
    {"one, review",
     SuggestionFetchResult::success({make("BCD")}),
     false,
     false,
     "review",
     "stage=presentReview autoReplace=0 forceReview=0",
     {}},
    {"one, Fast Polish",
     SuggestionFetchResult::success({make("BCD")}),
     true,
     false,
     "",
     "entry=auto stage=autoApply autoReplace=1",
     {"replaceSelectedTextSmart"}},
    {"several",
     SuggestionFetchResult::success({make("B"), make("C")}),
     false,
     false,
     "loading",
     "entry=multi stage=presentWindow count=2",
     {}},
    {"empty without a message",
     SuggestionFetchResult::failure(std::nullopt, true, std::nullopt, RewriteFailureKind::other),
     false,
     false,
     "",
     "stage=emptyNonRetryable code=unknown",
     {}},
    {"not retryable",
     SuggestionFetchResult::failure(QStringLiteral("Too long."), false, QStringLiteral("too_long"),
                                    RewriteFailureKind::other),
     false,
     false,
     "nonretryable",
     "stage=emptyNonRetryable code=too_long",
     {}},
    {"retryable", kRateLimited, false, false, "retryable", "stage=retryableOverlay code=rate_limited", {}},
    {"offline substitution",
     SuggestionFetchResult::failure(QStringLiteral("Timed out."), true, QStringLiteral("timeout"),
                                    RewriteFailureKind::serviceUnavailable),
     false,
     true,
     "retryable",
     "stage=retryableOverlay code=offline",
     {}},
    {"Fast Polish status is the first panel",
     kRateLimited,
     true,
     false,
     "retryable",
     "stage=retryableOverlay code=rate_limited",
     {}},
};

using OutcomeTable = zq::testsupport::RewriteControllerTable<OutcomeRow>;

TEST_P(OutcomeTable, Outcome) {
  const OutcomeRow& row = GetParam();
  provider->result = row.result;
  StdoutCapture out;
  polish(row.autoReplace);
  // 250ms passes the provider's 100ms default delay only partly, given the refocus and capture
  // steps before the fetch.
  platform.scheduler.advance(250ms);  // refocus, capture, fetch under way
  // The offline mark is set after the fetch was sent but before its failure is handled. The
  // "offline substitution" row then expects the failure to be reported as offline.
  recentOfflineError = row.offline;   // the fetch failed for lack of network
  runAll();
  const QStringList lines = out.lines();
  EXPECT_FALSE(matching(lines, row.line).isEmpty()) << lines.join('\n').toStdString();
  // An empty phase stands for no review window being open.
  EXPECT_EQ(review() ? review()->phase() : QString(), row.phase);
  EXPECT_EQ(writeCalls(), row.writes);
  EXPECT_FALSE(controller->isRewriteInProgress());
  if (row.offline) {
    EXPECT_EQ(review()->statusMessage(), SuggestionFetchResult::kOfflineMessage);
    EXPECT_EQ(review()->statusKind(), RewriteFailureKind::offline);
  }
  // Fast Polish rows must show and then hide the loader whether they apply or fail.
  if (row.autoReplace) {
    EXPECT_TRUE(calls.contains("showLoader"));
    EXPECT_TRUE(calls.contains("hideLoader"));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, OutcomeTable, ::testing::ValuesIn(kOutcomeRows), zq::testsupport::rowName<OutcomeRow>);

// With the path down at capture time no fetch is sent. The window goes straight to the retryable
// status at sequence 1 without showing a loading phase first.
TEST_F(RewriteControllerOutcomeTest, OfflineAtCaptureSkipsTheQueuedLoadingPhase) {
  pathOnline = false;
  StdoutCapture out;
  polish();
  runAll();
  const QStringList lines = out.lines();
  EXPECT_FALSE(matching(lines, "stage=offline detected=1 source=primary").isEmpty());
  EXPECT_FALSE(matching(lines, "request=1 phase=loading overlay=skip-loading-finalized").isEmpty());
  ASSERT_NE(review(), nullptr);
  EXPECT_EQ(review()->phase(), "retryable");
  EXPECT_EQ(review()->sequence(), 1);
  EXPECT_TRUE(provider->requests.isEmpty());
}

TEST_F(RewriteControllerOutcomeTest, ClosingTheLoadingPhaseDropsTheResult) {
  StdoutCapture out;
  polish();
  platform.scheduler.advance(250ms);
  ASSERT_NE(review(), nullptr);
  EXPECT_EQ(review()->phase(), "loading");
  // Closing ends the request at once; the answer that arrives later is logged and dropped, and it
  // reopens nothing.
  review()->onClose()();
  EXPECT_FALSE(controller->isRewriteInProgress());
  runAll();
  EXPECT_FALSE(matching(out.lines(), "request=1 cancelled, ignoring suggestions").isEmpty());
  EXPECT_EQ(review(), nullptr);
}

TEST_F(RewriteControllerOutcomeTest, StatusRefreshIsBlockedWhileOffline) {
  pathOnline = false;
  polish();
  runAll();
  ASSERT_NE(review(), nullptr);
  StdoutCapture out;
  review()->onRefresh()();
  runAll();
  EXPECT_FALSE(matching(out.lines(), "stage=offlineOverlay-refresh blocked=offline").isEmpty());
  EXPECT_TRUE(provider->requests.isEmpty());
  // Back online with a stale offline mark: the mark is cleared and the refresh runs.
  pathOnline = true;
  recentOfflineError = true;
  review()->onRefresh()();
  EXPECT_TRUE(controller->isRewriteInProgress());
  runAll();
  EXPECT_EQ(provider->requests.size(), 1);
  EXPECT_EQ(review()->phase(), "review") << "a refresh result is shown for review";
  EXPECT_FALSE(controller->isRewriteInProgress());
}

TEST_F(RewriteControllerOutcomeTest, ReviewRefreshesOncePerPresentation) {
  polish();
  runAll();
  ASSERT_EQ(review()->phase(), "review");
  const auto refresh = review()->onRefresh();
  StdoutCapture out;
  // A second press within the same presentation is ignored. The expected count of 2 requests is
  // the initial fetch plus one refresh.
  refresh();
  refresh();
  runAll();
  EXPECT_EQ(matching(out.lines(), "diffOverlay=refresh-start").size(), 1);
  EXPECT_EQ(provider->requests.size(), 2);
  EXPECT_EQ(review()->phase(), "review");
  EXPECT_EQ(provider->requests.last().hostAppId, kEditor) << "the refresh asks for the remembered target";
}

TEST_F(RewriteControllerOutcomeTest, ClosingDuringAReviewRefreshCancelsIt) {
  polish();
  runAll();
  review()->onRefresh()();
  // runPending starts the refresh without advancing time, so the window is loading while the
  // provider is still asleep.
  platform.scheduler.runPending();
  ASSERT_EQ(review()->phase(), "loading");
  StdoutCapture out;
  review()->onClose()();
  EXPECT_FALSE(controller->isRewriteInProgress());
  EXPECT_TRUE(controller->isRequestIdInSet(1, RewriteController::RequestSet::cancelled));
  runAll();
  EXPECT_FALSE(matching(out.lines(), "request=1 cancelled, ignoring refresh suggestions").isEmpty());
  EXPECT_EQ(review(), nullptr);
}

TEST_F(RewriteControllerOutcomeTest, ClosingTheReviewEndsTheRequest) {
  polish();
  runAll();
  StdoutCapture out;
  review()->onClose()();
  EXPECT_FALSE(matching(out.lines(), "capture=primary entry=auto diffOverlay=close").isEmpty());
  EXPECT_TRUE(controller->isRequestIdInSet(1, RewriteController::RequestSet::cancelled));
  EXPECT_FALSE(controller->isRewriteInProgress());
  // Closing stamps the last activation time with the current virtual time.
  EXPECT_EQ(controller->lastActivationAt(), platform.scheduler.now());
}

}  // namespace

namespace {

TEST_F(RewriteControllerOutcomeTest, ACancelledRequestsLateAnswerLeavesTheNextRequestAlone) {
  provider->delay = 1000ms;
  provider->results = {SuggestionFetchResult::success({make("ONE")}), SuggestionFetchResult::success({make("TWO")})};
  // Request 1 is polished at 0ms and closed at 300ms. Request 2 is polished at 700ms, so by 1400ms
  // request 1's 1000ms fetch has ended while request 2's has not.
  polish();
  platform.scheduler.advance(300ms);
  ASSERT_NE(review(), nullptr);
  review()->onClose()();  // the person closes the first request while it loads
  platform.scheduler.advance(400ms);
  polish();
  platform.scheduler.advance(300ms);
  ASSERT_NE(review(), nullptr);
  ASSERT_EQ(review()->requestId(), 2);
  StdoutCapture out;
  platform.scheduler.advance(400ms);  // the first request's answer arrives now
  EXPECT_FALSE(matching(out.lines(), "request=1 cancelled, ignoring suggestions").isEmpty());
  ASSERT_NE(review(), nullptr);
  EXPECT_EQ(review()->requestId(), 2);
  EXPECT_TRUE(review()->isContentLoading()) << "the second request is still loading";
  EXPECT_TRUE(controller->isRewriteInProgress()) << "the first answer ended nothing of the second";
  runAll();
  ASSERT_NE(review(), nullptr);
  EXPECT_EQ(review()->finalText(), "TWO");
  EXPECT_FALSE(controller->isRewriteInProgress());
}

}  // namespace

namespace {

// The first fetch answers rate-limited and the Try-again fetch answers "BCD", here after a longer
// delay.
TEST_F(RewriteControllerOutcomeTest, ClosingAStatusWhileItsTryAgainRunsCancelsIt) {
  provider->results = {kRateLimited, SuggestionFetchResult::success({make("BCD")})};
  polish();
  runAll();
  ASSERT_NE(review(), nullptr);
  ASSERT_EQ(review()->phase(), "retryable");
  provider->delay = 1000ms;
  review()->onRefresh()();  // "Try again"
  platform.scheduler.advance(10ms);
  ASSERT_NE(review(), nullptr);
  EXPECT_EQ(review()->phase(), "retryable") << "the status stays on screen while the refresh loads";
  EXPECT_TRUE(controller->isRewriteInProgress());

  StdoutCapture out;
  review()->onClose()();
  EXPECT_EQ(review(), nullptr);
  EXPECT_FALSE(controller->isRewriteInProgress()) << "hot keys are taken again at once";
  runAll();
  EXPECT_EQ(review(), nullptr) << "the closed window does not come back";
  // The capture began after the first polish, so exactly one stage=invoke line shows that this new
  // polish was accepted once closing cleared the in-progress flag.
  polish();
  const QStringList lines = out.lines();
  EXPECT_FALSE(matching(lines, "request=1 cancelled, ignoring refresh suggestions").isEmpty());
  EXPECT_EQ(matching(lines, "stage=invoke").size(), 1);
}

}  // namespace
