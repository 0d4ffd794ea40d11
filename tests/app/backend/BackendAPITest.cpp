// The API client against a real HTTP server on an ephemeral loopback port.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTcpServer>

#include "app/backend/BackendAPI.h"
#include "app/backend/BackendEnvironment.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "platform/testing/FakeNetworkPath.h"
#include "platform/testing/TestPlatform.h"
#include "tests/app/backend/TaskRunner.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using testsupport::LocalHttpServer;
using testsupport::runTask;
using testsupport::StdoutCapture;

class BackendAPITest : public ::testing::Test {
 protected:
  BackendAPITest() {
    // Point the client at the local server; the override is set through a static call, so the
    // destructor clears it again for later tests.
    BackendEnvironment::setBaseURLOverrideForTesting(QUrl(QString::fromStdString(server.origin())));
    // Loopback requests must not go through any proxy the environment configures, for either
    // network manager.
    network.setProxy(QNetworkProxy::NoProxy);
    api.network().setProxy(QNetworkProxy::NoProxy);
  }
  ~BackendAPITest() override { BackendEnvironment::setBaseURLOverrideForTesting(std::nullopt); }

  void answer(int status, std::string body, std::string type = "application/json") {
    // The same fixed reply is given for every request until the responder is replaced.
    server.setResponder([status, body, type](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, type);
    });
  }

  // Runs the flag hand-overs queued on the main queue.
  void settle() { tp.scheduler.runPending(); }

  BackendResult<FeedbackResponseDTO> postFeedback() {
    FeedbackRequestDTO request{QStringLiteral("hello"), QStringLiteral("Bug"), {}, {}};
    auto result = runTask(api.sendRequest<FeedbackResponseDTO>(QStringLiteral("feedback"), QStringLiteral("POST"),
                                                               request.toJson(), BackendAPI::kFeedbackTimeout));
    EXPECT_TRUE(result.has_value()) << "the request did not finish";
    // Status hand-overs such as the offline flag reach the monitor only through the main queue, so
    // they are run before callers inspect it.
    settle();
    // A placeholder decoding error lets callers read .error() even when the request hung, after
    // the failure above is already recorded.
    return result.value_or(BackendResult<FeedbackResponseDTO>(Unexpected{DecodingError{{}, QStringLiteral("hung")}}));
  }

  // Declared first so server.origin() is ready when the constructor and the monitor's probe URL
  // use it.
  LocalHttpServer server;
  platform::testing::TestPlatform tp;
  platform::testing::FakeNetworkPath path;
  QNetworkAccessManager network;
  // The monitor probes the local server under /probe and watches the fake network path, which
  // tests drive with deliver().
  NetworkStatusMonitor monitor{tp.scheduler, path, network,
                               [this]() { return QUrl(QString::fromStdString(server.origin() + "/probe")); }};
  // The API reports to the monitor, which is how answers and failures change its offline flag.
  BackendAPI api{tp.scheduler, tp.preferences, &monitor};
};

TEST_F(BackendAPITest, PostsJsonBelowApiAndDecodesTheAnswer) {
  // The unknown "extra" field must not break decoding.
  answer(200, R"({"status":"received","extra":true})");
  StdoutCapture out;
  const auto result = postFeedback();
  const QString printed = out.text();
  ASSERT_TRUE(result) << result.error().description().toStdString();
  EXPECT_EQ(result->status, QStringLiteral("received"));

  const auto seen = server.lastRequest();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/api/feedback");
  EXPECT_EQ(seen.headers.find("Content-Type")->second, "application/json");
  // The body on the wire must decode back as a feedback request.
  EXPECT_TRUE(decodeJson<FeedbackRequestDTO>(QByteArray::fromStdString(seen.body)));
  // The generic body line, once, with the person's text withheld.
  EXPECT_EQ(printed.count(QStringLiteral("➡️ Frontend request JSON (feedback):\n")), 1) << printed.toStdString();
  // "hello" is 5 characters, so the log shows only that count.
  EXPECT_TRUE(printed.contains(QStringLiteral("\"message\": \"<5 chars>\""))) << printed.toStdString();
  EXPECT_FALSE(printed.contains(QStringLiteral("hello")));
}

TEST_F(BackendAPITest, FailedStatusesMapToBackendAPIError) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string type;
    BackendAPIError expected;
  };
  // Expected mapping, case by case: a string error becomes the message. A code in an error object
  // is kept, and an empty code stays empty. retryable, retry_after_seconds and request_id override
  // the status defaults. An object without a code falls back to the status rule but keeps its
  // message. Bodies that are not JSON, or are empty, get a status message; 429, 5xx and 600 come
  // out retryable.
  const Case cases[] = {
      {"429 string envelope",
       429,
       R"({"error":"provider failure, slow down"})",
       "application/json",
       {QStringLiteral("rate_limited"), QStringLiteral("provider failure, slow down"), 429, true, std::nullopt,
        std::nullopt}},
      {"503 object with only a code",
       503,
       R"({"error":{"code":"overloaded"}})",
       "application/json",
       {QStringLiteral("overloaded"), QStringLiteral("Backend request failed."), 503, true, std::nullopt,
        std::nullopt}},
      {"503 object, retryable false",
       503,
       R"({"error":{"code":"","retryable":false,"retry_after_seconds":7,"request_id":"r1"}})",
       "application/json",
       {QString(), QStringLiteral("Backend request failed."), 503, false, 7, QStringLiteral("r1")}},
      {"object without code takes the status rule",
       400,
       R"({"error":{"message":"too many requests"}})",
       "application/json",
       {QStringLiteral("request_failed"), QStringLiteral("too many requests"), 400, false, std::nullopt, std::nullopt}},
      {"502 non-JSON",
       502,
       "<html>Bad gateway</html>",
       "text/html",
       {QStringLiteral("service_unavailable"), QStringLiteral("Backend request failed with status 502."), 502, true,
        std::nullopt, std::nullopt}},
      {"404 empty",
       404,
       "",
       "text/plain",
       {QStringLiteral("request_failed"), QStringLiteral("Backend request failed with status 404."), 404, false,
        std::nullopt, std::nullopt}},
      {"600 unknown phrase",
       600,
       R"({"error":"odd"})",
       "application/json",
       {QStringLiteral("service_unavailable"), QStringLiteral("odd"), 600, true, std::nullopt, std::nullopt}},
      {"600 without envelope",
       600,
       "",
       "text/plain",
       {QStringLiteral("request_failed"), QStringLiteral("Backend request failed with status 600."), 600, true,
        std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    answer(c.status, c.body, c.type);
    const auto result = postFeedback();
    ASSERT_FALSE(result) << c.name;
    ASSERT_NE(result.error().backend(), nullptr) << c.name << ": " << result.error().description().toStdString();
    EXPECT_EQ(*result.error().backend(), c.expected) << c.name;
    // An HTTP answer of any status means the server was reached, so none of these count as
    // offline.
    EXPECT_FALSE(BackendAPI::isOfflineError(result.error()));
  }
}

TEST_F(BackendAPITest, ProfessionsSendIfNoneMatchAndMakeUpTheNotModifiedRecord) {
  server.setResponder([](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("If-None-Match") == "v7") {
      response.status = 304;
      return;
    }
    response.set_content(R"({"version":"v7","default":"general","professions":[{"id":"general","label":"General"}]})",
                         "application/json");
  });

  // No cached version and an empty one are both treated as having nothing cached, so no
  // If-None-Match header is sent.
  for (const std::optional<QString>& cached : {std::optional<QString>(), std::optional<QString>(QString())}) {
    const auto fresh = runTask(api.fetchProfessions(cached));
    ASSERT_TRUE(fresh && fresh.value());
    EXPECT_EQ(fresh->value().version, QStringLiteral("v7"));
    EXPECT_EQ(fresh->value().professions.size(), 1);
    EXPECT_FALSE(fresh->value().notModified.has_value());
    const auto seen = server.lastRequest();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/api/professions");
    EXPECT_EQ(seen.headers.count("If-None-Match"), 0u);
    EXPECT_EQ(seen.headers.find("Content-Type")->second, "application/json");
  }

  const auto unchanged = runTask(api.fetchProfessions(QStringLiteral("v7")));
  ASSERT_TRUE(unchanged && unchanged.value());
  // A 304 has no body, so the client builds the record itself: the version it sent, no default, no
  // professions and notModified set.
  EXPECT_EQ(unchanged->value(), (ProfessionsResponseDTO{QStringLiteral("v7"), std::nullopt, {}, true}));
  EXPECT_EQ(server.lastRequest().headers.find("If-None-Match")->second, "v7");  // verbatim, no quotes added
}

TEST_F(BackendAPITest, RewriteLogsSizesNeverTheText) {
  server.setResponder([](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"version":"2","engine":"e","response":{"rewrite":"Polished secret."}})",
                         "application/json");
  });
  RewriteV2Variables variables;
  variables.targetsection = QStringLiteral("polish this secret");
  variables.userexamplesection = QStringLiteral("my earlier example");
  variables.professionid = QStringLiteral("general");

  StdoutCapture out;
  const auto result = runTask(
      api.requestRewriteV2(variables, Verbosity::high, QStringLiteral("org.example.Editor"), QStringLiteral("Editor")));
  const QString printed = out.text();
  ASSERT_TRUE(result && result.value());
  EXPECT_EQ(result->value().response.rewrite, QStringLiteral("Polished secret."));

  const auto sent = decodeJson<RewriteV2RequestDTO>(QByteArray::fromStdString(server.lastRequest().body));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->version, QStringLiteral("2"));
  // The engine is filled in by the client whatever the caller passes.
  EXPECT_EQ(sent->engine, QStringLiteral("openai"));
  EXPECT_EQ(sent->prompt.variables, variables);
  EXPECT_EQ(sent->text.verbosity, Verbosity::high);
  EXPECT_EQ(sent->client.bundleId, QStringLiteral("org.example.Editor"));
  EXPECT_EQ(sent->client.bundleName, QStringLiteral("Editor"));

  // "my earlier example" is 18 characters, so the size line logs the count in place of the text.
  EXPECT_TRUE(printed.contains(QStringLiteral("➡️ Frontend /api/rewrite v2: userexamplesection chars=18 ")))
      << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("➡️ Frontend /api/rewrite v2 JSON:\n{")));
  EXPECT_TRUE(printed.contains(QStringLiteral("⬅️ Frontend /api/rewrite v2 JSON:\n{")));
  EXPECT_FALSE(printed.contains(QStringLiteral("Frontend request JSON")));  // never through the generic line
  EXPECT_FALSE(printed.contains(QStringLiteral("secret"))) << printed.toStdString();
  EXPECT_FALSE(printed.contains(QStringLiteral("earlier")));

  // The request's text is logged up to exactly the limit; one character more logs only its size.
  variables.precontext.clear();
  RewriteV2RequestDTO mirror;  // what requestRewriteV2 builds for these arguments
  mirror.prompt.variables = variables;
  mirror.client =
      BackendAPI::makeClientMetadataDTO(ClientMetadata::current(tp.preferences), std::nullopt, std::nullopt);
  mirror.text.verbosity = Verbosity::low;
  const qsizetype base = BackendAPI::prettyEncodedJSON(mirror.toJson())->size();  // ASCII only: units are characters
  for (const qsizetype total : {BackendAPI::kRewriteLogCharacterLimit, BackendAPI::kRewriteLogCharacterLimit + 1}) {
    // Padding with ASCII 'x' makes the pretty-printed request exactly `total` characters, for
    // example base plus (limit - base) equals the limit.
    variables.precontext = QString(total - base, QLatin1Char('x'));
    StdoutCapture limitOut;
    ASSERT_TRUE(runTask(api.requestRewriteV2(variables, Verbosity::low, std::nullopt, std::nullopt)));
    const QString limitPrinted = limitOut.text();
    const bool omitted = total > BackendAPI::kRewriteLogCharacterLimit;
    EXPECT_EQ(
        limitPrinted.contains(QStringLiteral("➡️ Frontend /api/rewrite v2 JSON: (omitted, %1 chars)").arg(total)),
        omitted)
        << total;
    EXPECT_EQ(limitPrinted.contains(QStringLiteral("➡️ Frontend /api/rewrite v2 JSON:\n{")), !omitted) << total;
  }
}

TEST_F(BackendAPITest, AnyAnswerClearsTheOfflineFlagEvenWhenItDoesNotDecode) {
  monitor.setHasRecentOfflineError(true);
  // Missing "status" fails decoding, and the error path names that field.
  answer(200, R"({"no_status":1})");
  const auto result = postFeedback();
  ASSERT_FALSE(result);
  ASSERT_NE(result.error().decoding(), nullptr);
  EXPECT_EQ(result.error().decoding()->path, QStringLiteral("status"));
  // The reply still proves the server answered, so the flag clears despite the failed decode.
  EXPECT_FALSE(monitor.hasRecentOfflineError());

  monitor.setHasRecentOfflineError(true);
  // An error status with an empty body clears the flag the same way.
  answer(503, "");
  EXPECT_FALSE(postFeedback());
  EXPECT_FALSE(monitor.hasRecentOfflineError());
}

// A loopback port with nothing listening: connections are refused at once.
int closedPort() {
  QTcpServer probe;
  // Port 0 lets the system choose a free port, which is read and then released.
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  return port;
}

TEST_F(BackendAPITest, RefusedConnectionIsOfflineOnlyWithoutANetworkPath) {
  // Set after the fixture's own override; the destructor still resets it.
  BackendEnvironment::setBaseURLOverrideForTesting(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));

  // Network path up: a refused connection is no evidence of being offline; the flag stays.
  auto result = postFeedback();
  ASSERT_FALSE(result);
  ASSERT_NE(result.error().transport(), nullptr);
  EXPECT_EQ(result.error().transport()->code, QNetworkReply::ConnectionRefusedError);
  EXPECT_FALSE(BackendAPI::isOfflineError(result.error()));
  EXPECT_FALSE(monitor.hasRecentOfflineError());

  // Network path down: the failure means no network; the flag is set and the error passed on.
  path.deliver(platform::NetworkPath::Status::Unsatisfied);
  // The path change reaches the monitor only after queued hand-overs run.
  settle();
  ASSERT_FALSE(monitor.isPathOnline());
  // Cleared first so that a true flag afterwards comes from this request alone.
  monitor.setHasRecentOfflineError(false);
  result = postFeedback();
  ASSERT_FALSE(result);
  ASSERT_NE(result.error().transport(), nullptr);
  EXPECT_EQ(result.error().transport()->code, QNetworkReply::ConnectionRefusedError);
  EXPECT_TRUE(BackendAPI::isOfflineError(result.error()));
  EXPECT_TRUE(monitor.hasRecentOfflineError());
}

TEST_F(BackendAPITest, TimeOutOnVirtualTimeLeavesTheFlagAlone) {
  // The server holds the request without answering until release(), so only the timeout can end
  // it.
  server.hang();
  monitor.setHasRecentOfflineError(false);
  constexpr platform::Millis kShortTimeout{1000};  // below the probe interval, so no probe runs
  // launch starts the request without waiting on it, leaving the test in control of virtual time.
  auto launched = testsupport::launch(api.sendRequest<FeedbackResponseDTO>(
      QStringLiteral("feedback"), QStringLiteral("POST"), FeedbackRequestDTO{}.toJson(), kShortTimeout));
  ASSERT_TRUE(testsupport::pumpUntil([&]() { return server.requestCount() == 1; }));
  // One millisecond short of the timeout on the test scheduler; the real-time pump that follows
  // shows wall-clock time alone does not fire it.
  tp.scheduler.advance(kShortTimeout - platform::Millis(1));
  testsupport::pumpUntil([&]() { return launched->done(); }, std::chrono::milliseconds(50));
  EXPECT_FALSE(launched->done());
  // The last millisecond crosses the timeout, which then completes the task with TimeoutError.
  tp.scheduler.advance(platform::Millis(1));
  ASSERT_TRUE(testsupport::pumpUntil([&]() { return launched->done(); }));
  settle();
  // Lets the held handler return before the fixture tears the server down.
  server.release();

  const auto& result = *launched->value;
  ASSERT_FALSE(result);
  ASSERT_NE(result.error().transport(), nullptr);
  EXPECT_EQ(result.error().transport()->code, QNetworkReply::TimeoutError);
  EXPECT_FALSE(BackendAPI::isOfflineError(result.error()));
  // The network path stayed up, so a timeout is no sign of being offline and the flag is
  // untouched.
  EXPECT_FALSE(monitor.hasRecentOfflineError());
}

TEST(OfflineErrorTest, RuleForTransportFailures) {
  struct Case {
    QNetworkReply::NetworkError code;
    const char* message;
    bool pathOnline;
    bool offline;
  };
  // Session and temporary network failures are always offline. UnknownNetworkError counts only
  // with the message "Network unreachable". Timeouts, refusals and unknown hosts count only when
  // the path is down.
  const Case cases[] = {
      {QNetworkReply::NetworkSessionFailedError, "Network session error.", true, true},
      {QNetworkReply::TemporaryNetworkFailureError, "Temporary network failure.", true, true},
      {QNetworkReply::UnknownNetworkError, "Network unreachable", true, true},
      {QNetworkReply::UnknownNetworkError, "Something else", true, false},
      {QNetworkReply::TimeoutError, "Socket operation timed out", true, false},
      {QNetworkReply::ConnectionRefusedError, "Connection refused", true, false},
      {QNetworkReply::HostNotFoundError, "Host not found", true, false},
      {QNetworkReply::HostNotFoundError, "Host not found", false, true},
      {QNetworkReply::TimeoutError, "Socket operation timed out", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackendAPI::isOfflineError(TransportError{c.code, QString::fromLatin1(c.message), c.pathOnline}),
              c.offline)
        << c.message << " pathOnline=" << c.pathOnline;
  }
  // Errors that are not transport errors are never offline.
  EXPECT_FALSE(BackendAPI::isOfflineError(BackendRequestError(BackendAPIError{})));
  EXPECT_FALSE(BackendAPI::isOfflineError(BackendRequestError(DecodingError{})));
  EXPECT_FALSE(BackendAPI::isOfflineError(BackendRequestError(BackendRequestError::BadServerResponse{})));
}

}  // namespace
}  // namespace zq
