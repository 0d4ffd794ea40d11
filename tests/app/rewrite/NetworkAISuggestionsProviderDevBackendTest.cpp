// The network provider against the local stand-in of the rewrite service on an ephemeral port,
// with failures injected through its development endpoint.
#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/app/rewrite/SuggestionsProviderFixture.h"
#include "tests/support/StdoutCapture.h"
#include "tools/dev-backend/DevBackend.h"

namespace zq {
namespace {

using testsupport::StdoutCapture;

// Provider log lines are picked out of captured stdout by these exact texts.
const QString kFailedPrefix = QStringLiteral("[ZQ-Mac] \u274C Rewrite v2 request failed: ");
const QString kOfflineLine = QStringLiteral("[ZQ-Mac] \u26A0\uFE0F Offline detected during rewrite request.");

class DevBackendRewriteTest : public testsupport::SuggestionsProviderFixture {
 protected:
  // Port 0 lets the backend pick a free port; the rewrite API and the probe URL both point at that
  // origin, so requests and probes reach the local server.
  DevBackendRewriteTest() {
    port = backend.start(0).value();
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    pointBackendAt(origin);
    probeUrl = QUrl(origin + QStringLiteral("/hotspot-detect.html"));
  }
  ~DevBackendRewriteTest() override { backend.stop(); }

  // Arms one injected failure through the backend's development endpoint; the JSON spec gives the
  // status, the shape of the body and, optionally, a delay and a path.
  void failNext(const std::string& spec) {
    httplib::Client client("127.0.0.1", port);
    const auto answer = client.Post("/dev/fail-next", spec, "application/json");
    ASSERT_TRUE(answer && answer->status == 200) << spec;
  }

  // Running the pending work lets the monitor see the new path before the next fetch starts.
  void setPath(platform::NetworkPath::Status status) {
    path.deliver(status);
    tp.scheduler.runPending();
  }

  static CapturedText typo() { return CapturedText::selectionOnly(QStringLiteral("teh report is late")); }

  // The lines of one fetch that this provider writes (the client's own lines left out).
  static QStringList providerLines(StdoutCapture& out) {
    QStringList lines;
    for (const QString& line : out.lines()) {
      if (line.startsWith(kFailedPrefix) || line == kOfflineLine) lines << line;
    }
    return lines;
  }

  devbackend::DevBackend backend;
  int port = 0;
};

TEST_F(DevBackendRewriteTest, PolishesAndMapsInjectedFailures) {
  // A polished rewrite from the backend becomes one suggestion with zero rankings and total,
  // carrying the prompt's trait IDs.
  const SuggestionFetchResult polished = fetch(typo(), QStringLiteral("org.example.Mail"), QStringLiteral("Mail"));
  ASSERT_EQ(polished.suggestions.size(), 1);
  EXPECT_EQ(polished.suggestions[0].text, QStringLiteral("The report is late."));
  EXPECT_EQ(polished.suggestions[0].rankings, Suggestion::Rankings{});
  EXPECT_EQ(polished.suggestions[0].total, 0);
  EXPECT_EQ(polished.suggestions[0].traitIDs, traits.promptTraitIDs());
  EXPECT_FALSE(polished.statusMessage);

  // The three body shapes log three different errors: a string body logs the message Injected
  // failure, a non-JSON body logs a message naming the status, and an object body logs its own
  // code, dev_injected_failure, which the user sees as the generic message.
  const struct {
    std::string fault;
    SuggestionFetchResult expected;
    QString logged;
  } cases[] = {
      {R"({"status":429,"body":"string"})",
       SuggestionFetchResult::failure("Zenquill is receiving too many requests.", true, "rate_limited",
                                      RewriteFailureKind::rateLimited),
       "BackendAPIError(code: \"rate_limited\", message: \"Injected failure\", statusCode: 429, retryable: true, "
       "retryAfterSeconds: nil, requestId: nil)"},
      {R"({"status":503,"body":"non-json"})",
       SuggestionFetchResult::failure("Backend request failed with status 503.", true, "service_unavailable",
                                      RewriteFailureKind::serviceUnavailable),
       "BackendAPIError(code: \"service_unavailable\", message: \"Backend request failed with status 503.\", "
       "statusCode: 503, retryable: true, retryAfterSeconds: nil, requestId: nil)"},
      {R"({"status":503,"body":"object"})",
       SuggestionFetchResult::failure("Zenquill couldn't rewrite this text right now.", true, "dev_injected_failure",
                                      RewriteFailureKind::other),
       "BackendAPIError(code: \"dev_injected_failure\", message: \"Backend request failed.\", statusCode: 503, "
       "retryable: true, retryAfterSeconds: nil, requestId: nil)"},
  };
  for (const auto& c : cases) {
    failNext(c.fault);
    StdoutCapture out;
    // Each fetch logs exactly one failure line, the error's full description.
    EXPECT_EQ(fetch(typo()), c.expected) << c.fault;
    EXPECT_EQ(providerLines(out), QStringList{kFailedPrefix + c.logged}) << c.fault;
  }
}

TEST_F(DevBackendRewriteTest, AnswerLaterThanTheThirtySecondDeadlineIsServiceUnavailable) {
  // The backend holds its answer for 60 s, twice the provider's deadline.
  failNext(R"({"status":200,"delayMs":60000,"path":"/api/rewrite"})");
  StdoutCapture out;
  auto running = start(typo());
  // The history answers on the main queue; then the request is sent and its deadline set.
  tp.scheduler.runPending();
  // One millisecond short of the deadline the fetch must still be running, even after waiting 50
  // ms for it.
  tp.scheduler.advance(BackendAPI::kRewriteTimeout - platform::Millis(1));
  EXPECT_FALSE(finish(running, std::chrono::milliseconds(50)));
  tp.scheduler.advance(platform::Millis(1));
  ASSERT_TRUE(finish(running));
  // The path was never reported down, so the timeout maps to service unavailable rather than
  // offline.
  EXPECT_EQ(*running->value,
            SuggestionFetchResult::failure("Zenquill service is temporarily unavailable. Please try again shortly.",
                                           true, "service_unavailable", RewriteFailureKind::serviceUnavailable));
  EXPECT_EQ(providerLines(out), QStringList{kFailedPrefix + "The request timed out."});
}

TEST_F(DevBackendRewriteTest, StoppedBackendIsOfflineOnlyWithoutANetworkPath) {
  // Waiting for the stop means later fetches find nothing listening on the port.
  backend.stop();
  backend.wait();

  // The same refused connection counts as offline only while the path is unsatisfied, and the
  // monitor records the offline error.
  setPath(platform::NetworkPath::Status::Unsatisfied);
  StdoutCapture offlineOut;
  EXPECT_EQ(fetch(typo()), SuggestionFetchResult::offline());
  const QStringList offlineLines = providerLines(offlineOut);
  ASSERT_EQ(offlineLines.size(), 2) << offlineLines.join('\n').toStdString();
  EXPECT_TRUE(offlineLines[0].startsWith(kFailedPrefix));  // the failure first, then the verdict
  EXPECT_EQ(offlineLines[1], kOfflineLine);
  EXPECT_TRUE(monitor.hasRecentOfflineError());

  // With the path satisfied, the failure maps to service unavailable and no offline line is
  // written.
  setPath(platform::NetworkPath::Status::Satisfied);
  StdoutCapture onlineOut;
  EXPECT_EQ(fetch(typo()),
            SuggestionFetchResult::failure("Zenquill service is temporarily unavailable. Please try again shortly.",
                                           true, "service_unavailable", RewriteFailureKind::serviceUnavailable));
  const QStringList onlineLines = providerLines(onlineOut);
  ASSERT_EQ(onlineLines.size(), 1);
  EXPECT_TRUE(onlineLines[0].startsWith(kFailedPrefix));
}

}  // namespace
}  // namespace zq
