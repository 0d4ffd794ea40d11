// The local stand-in answering requests that the application's own client builds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>

#include "app/backend/BackendAPI.h"
#include "app/backend/BackendEnvironment.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "platform/testing/FakeNetworkPath.h"
#include "platform/testing/TestPlatform.h"
#include "tests/app/backend/TaskRunner.h"
#include "tests/support/QtPrinters.h"
#include "tools/dev-backend/DevBackend.h"

namespace zq::devbackend {
namespace {

using testsupport::runTask;

// Starts a DevBackend on a free loopback port for each test, and points the application's
// BackendAPI at that port.
class DevBackendTest : public ::testing::Test {
 protected:
  DevBackendTest() {
    // Port 0 lets the backend pick a free port; value() fails the test if it could not listen.
    port = backend.start(0).value();
    // The override is global, so every BackendAPI request in the test goes to this backend.
    BackendEnvironment::setBaseURLOverrideForTesting(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    // Loopback requests bypass any system proxy, which could otherwise intercept them.
    api.network().setProxy(QNetworkProxy::NoProxy);
  }
  ~DevBackendTest() override {
    // The override is cleared first, so later tests do not send requests to a port that is about
    // to close.
    BackendEnvironment::setBaseURLOverrideForTesting(std::nullopt);
    backend.stop();
  }

  // A fresh client per call, so no connection is shared between requests.
  httplib::Result post(const std::string& path, const std::string& body, const std::string& type = "application/json") {
    httplib::Client client("127.0.0.1", port);
    return client.Post(path, body, type);
  }
  QJsonValue getJson(const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get(path);
    // Any status but 200 fails the test, naming the path.
    EXPECT_TRUE(result && result->status == 200) << path;
    if (!result) return {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    // The /dev routes answer with arrays; anything else is read as an object.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
  }
  // ASSERT in a void helper ends only this helper; the test itself goes on.
  void failNext(const std::string& spec) { ASSERT_EQ(post("/dev/fail-next", spec)->status, 200) << spec; }

  template <typename Response>
  BackendResult<Response> send(const QString& path, const QJsonObject& body) {
    // runTask gives an empty result when the task does not complete, which is checked here.
    auto result = runTask(api.sendRequest<Response>(path, QStringLiteral("POST"), body, BackendAPI::kFeedbackTimeout));
    EXPECT_TRUE(result.has_value());
    // Falls back to a decoding error so that callers can still read error() instead of touching an
    // empty value.
    return result.value_or(BackendResult<Response>(Unexpected{DecodingError{{}, QStringLiteral("hung")}}));
  }

  DevBackend backend;
  int port = 0;
  platform::testing::TestPlatform tp;
  platform::testing::FakeNetworkPath path;
  QNetworkAccessManager probeNetwork;
  // Declared after tp, path and probeNetwork because it is built from them, and members are
  // constructed in declaration order; its probe URL is an empty QUrl.
  NetworkStatusMonitor monitor{tp.scheduler, path, probeNetwork, []() { return QUrl(); }};
  // Declared after monitor, which it receives by pointer.
  BackendAPI api{tp.scheduler, tp.preferences, &monitor};
};

TEST_F(DevBackendTest, AnswersTheFourEndpointsForClientRequests) {
  RewriteV2Variables variables;
  variables.targetsection = QStringLiteral("teh  draft i wrote");
  variables.professionid = QStringLiteral("general");
  // The misspelling, the double space and the lower-case start and "i" are all fixed by the
  // backend's polish.
  const auto rewrite = runTask(api.requestRewriteV2(variables, Verbosity::medium, std::nullopt, std::nullopt));
  ASSERT_TRUE(rewrite && rewrite.value()) << rewrite->error().description().toStdString();
  EXPECT_EQ(rewrite->value().response.rewrite, QStringLiteral("The draft I wrote."));
  EXPECT_EQ(rewrite->value().version, QStringLiteral("2"));

  const auto catalogue = runTask(api.fetchProfessions(std::nullopt));
  ASSERT_TRUE(catalogue && catalogue.value());
  const ProfessionsResponseDTO& list = catalogue->value();
  EXPECT_EQ(list.version, QString::fromLatin1(DevBackend::kProfessionsVersion));
  EXPECT_EQ(list.defaultProfession, QStringLiteral("general"));
  QStringList ids;
  for (const auto& p : list.professions) ids << p.id;
  // The order the backend lists its professions in.
  EXPECT_EQ(ids, QStringList({"general", "legal", "medical", "academic", "technical", "marketing"}));
  // Sending back the version just received makes the backend answer 304, which the client reports
  // as notModified.
  const auto unchanged = runTask(api.fetchProfessions(list.version));
  ASSERT_TRUE(unchanged && unchanged.value());
  EXPECT_EQ(unchanged->value().notModified, true);

  FeedbackRequestDTO feedback{QStringLiteral("Love it"),
                              QStringLiteral("Feature"),
                              {{QStringLiteral("source"), QStringLiteral("macos_feedback_panel")}},
                              BackendAPI::makeClientMetadataDTO(std::nullopt, std::nullopt)};
  // Sent through the generic sendRequest with the feedback time-out, and not through a named
  // feedback call.
  const auto sent = send<FeedbackResponseDTO>(QStringLiteral("feedback"), feedback.toJson());
  ASSERT_TRUE(sent) << sent.error().description().toStdString();
  EXPECT_EQ(sent->status, QStringLiteral("received"));
  const QJsonArray keptFeedback = getJson("/dev/feedback").toArray();
  ASSERT_EQ(keptFeedback.size(), 1);
  // Decoding the kept body and comparing it with what was sent shows the record round-trips
  // unchanged.
  EXPECT_EQ(FeedbackRequestDTO::decode(keptFeedback.at(0)).value(), feedback);

  ActivityEventDTO event{QStringLiteral("0F8C2D6E-3B1A-4C5D-9E7F-112233445566"),
                         QStringLiteral("app_launch_completed"),
                         QStringLiteral("2026-01-01T00:00:00Z"),
                         BackendAPI::makeClientMetadataDTO(std::nullopt, std::nullopt),
                         {{QStringLiteral("userId"), QStringLiteral("U")}}};
  // The activity answer {"status":"accepted"} is decoded with the same response type as feedback.
  ASSERT_TRUE(send<FeedbackResponseDTO>(QStringLiteral("activity"), event.toJson()));
  const QJsonArray keptActivity = getJson("/dev/activity").toArray();
  ASSERT_EQ(keptActivity.size(), 1);
  EXPECT_EQ(ActivityEventDTO::decode(keptActivity.at(0)).value(), event);

  httplib::Client client("127.0.0.1", port);
  // The probe page answers 200 without any body.
  EXPECT_EQ(client.Get("/hotspot-detect.html")->status, 200);
}

TEST_F(DevBackendTest, MalformedRequestsAnswer400NamingTheMember) {
  RewriteV2RequestDTO good;
  good.client = BackendAPI::makeClientMetadataDTO(std::nullopt, std::nullopt);
  // Qt JSON objects are values, so each nested level is copied out, changed and written back in
  // turn.
  QJsonObject missingTarget = good.toJson();
  QJsonObject prompt = missingTarget[QStringLiteral("prompt")].toObject();
  QJsonObject vars = prompt[QStringLiteral("variables")].toObject();
  vars.remove(QStringLiteral("targetsection"));
  prompt[QStringLiteral("variables")] = vars;
  missingTarget[QStringLiteral("prompt")] = prompt;
  QJsonObject capitalVerbosity = good.toJson();
  // Replaces the whole text object with one whose verbosity is upper case.
  capitalVerbosity[QStringLiteral("text")] = QJsonObject{{QStringLiteral("verbosity"), QStringLiteral("LOW")}};
  QJsonObject wrongVersion = good.toJson();
  wrongVersion[QStringLiteral("version")] = QStringLiteral("1");
  // "Other" is not one of the four accepted categories.
  FeedbackRequestDTO feedback{QStringLiteral("m"), QStringLiteral("Other"), {}, good.client};
  QJsonObject event = ActivityEventDTO{}.toJson();
  // Starts from a default event and removes one required member.
  event.remove(QStringLiteral("queuedAt"));

  const auto compact = [](const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
  };
  struct Case {
    std::string path;
    std::string body;
    std::string type;
    // A piece of text the 400 message must contain, naming the refused member.
    const char* named;
  };
  const Case cases[] = {
      {"/api/rewrite", compact(missingTarget), "application/json", "prompt.variables.targetsection: missing"},
      {"/api/rewrite", compact(capitalVerbosity), "application/json", "text.verbosity"},
      {"/api/rewrite", compact(wrongVersion), "application/json", "version"},
      {"/api/rewrite", "{not json", "application/json", "not valid JSON"},
      {"/api/rewrite", compact(good.toJson()), "text/plain", "Content-Type"},
      {"/api/feedback", compact(feedback.toJson()), "application/json", "category"},
      {"/api/activity", compact(event), "application/json", "queuedAt: missing"},
      {"/dev/fail-next", R"({"status":503,"body":"xml"})", "application/json", "body"},
      {"/dev/fail-next", R"({"body":"object"})", "application/json", "status: missing"},
      // Checked on the whole number: cut to 32 bits these would read as 200, 1 and 100.
      {"/dev/fail-next", R"({"status":4294967496})", "application/json", "status"},
      {"/dev/fail-next", R"({"status":503,"count":4294967297})", "application/json", "count"},
      {"/dev/fail-next", R"({"status":503,"delayMs":4294967396})", "application/json", "delayMs"},
      {"/dev/fail-next", R"({"status":503,"count":-4294967295})", "application/json", "count"},
  };
  for (const Case& c : cases) {
    auto result = post(c.path, c.body, c.type);
    ASSERT_TRUE(result) << c.path;
    // Every case, including the bad Content-Type and the broken JSON, must give 400 and never a
    // 415 or a 500.
    EXPECT_EQ(result->status, 400) << c.path << " " << c.named;
    const auto envelope = decodeJson<APIErrorEnvelopeDTO>(QByteArray::fromStdString(result->body));
    // Even for bodies that are not JSON, the answer must be the standard error envelope.
    ASSERT_TRUE(envelope && envelope->errorDetail) << result->body;
    EXPECT_EQ(envelope->errorDetail->code, QStringLiteral("invalid_request"));
    EXPECT_TRUE(envelope->errorDetail->message.value_or(QString()).contains(QString::fromLatin1(c.named)))
        << result->body;
  }
  // The feedback case was refused at its category check, so nothing was stored.
  EXPECT_EQ(getJson("/dev/feedback").toArray().size(), 0);  // nothing malformed is kept
  httplib::Client client("127.0.0.1", port);
  // Every /dev/fail-next case above was refused, so the next /api/ request reaches its route.
  EXPECT_EQ(client.Get("/api/professions")->status, 200) << "no refused fault was armed";
}

// A connection to the backend on loopback, made by hand so it can misbehave.
int connectTo(int port) {
  // A raw socket, so the tests can send partial requests or half-close it as they like.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// Whether the server closes the connection within the wait.
bool closedByServerWithin(int fd, std::chrono::milliseconds wait) {
  // Splits the wait into seconds and microseconds: 3000 ms gives {3, 0}, and 1500 ms gives {1,
  // 500000}.
  timeval timeout{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  char byte = 0;
  // A single byte is enough: 0 is an orderly close, ECONNRESET is a reset, and a time-out (-1 with
  // EAGAIN) or any data read counts as not closed.
  const ssize_t got = ::recv(fd, &byte, 1, 0);
  return got == 0 || (got < 0 && errno == ECONNRESET);
}

TEST(DevBackendLimitsTest, SlowClientsNeitherStarveTheProbePageNorHoldOnForEver) {
  DevBackend::Limits limits;
  limits.readTimeout = std::chrono::milliseconds(300);  // a few seconds in use; short to keep the test short
  DevBackend backend(limits);
  const int port = backend.start(0).value();

  // Eight connections each send the first bytes of a request line and then nothing more, as a
  // slow client does between its bytes.
  std::vector<int> slow;
  // Each connection is opened and held before the probe client is made.
  for (int i = 0; i < 8; ++i) slow.push_back(connectTo(port));
  const std::string request = "GE";
  // Two bytes of a request line, with no line end, so the server is left waiting for the rest.
  for (int fd : slow) ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));

  // A ninth client gets its page while they hang.
  httplib::Client client("127.0.0.1", port);
  // Bounds the wait, so that a starved server fails the test instead of hanging it.
  client.set_read_timeout(std::chrono::seconds(2));
  const auto probe = client.Get("/hotspot-detect.html");
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->status, 200);

  // As they send nothing more, each is closed after the read time-out.
  for (int fd : slow) {
    // Three seconds is well past the 300 ms read time-out, so each held connection should be
    // closed long before.
    EXPECT_TRUE(closedByServerWithin(fd, std::chrono::seconds(3)));
    ::close(fd);
  }
  backend.stop();
}

// Everything the server sends until it closes the connection (or the wait runs out).
std::string readUntilClosed(int fd, std::chrono::milliseconds wait) {
  // The same split of the wait into a timeval as above.
  timeval timeout{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string answer;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(got));
  return answer;
}

TEST(DevBackendLimitsTest, AnswersRawRequestsWhetherOrNotTheClientHalfClosesAfterSending) {
  DevBackend::Limits limits;
  // The limit matches the 4097 spaces below, so the oversized request is one byte over it.
  limits.maxBodyBytes = 4096;
  DevBackend backend(limits);
  const int port = backend.start(0).value();
  const std::string probe = "GET /hotspot-detect.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string malformed = "GARBAGE\r\n\r\n";
  const std::string oversized =
      "POST /api/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: 4097\r\n\r\n" +
      std::string(4097, ' ');
  struct Case {
    const char* name;
    // Holds a reference to the request strings declared above, which outlive the cases array.
    const std::string& request;
    bool halfClose;  // shutdown(SHUT_WR) once the request is sent, as some clients do
    const char* statusLine;
  };
  const Case cases[] = {
      {"valid", probe, false, "HTTP/1.1 200 OK"},
      {"malformed", malformed, false, "HTTP/1.1 400 Bad Request"},
      {"oversized", oversized, false, "HTTP/1.1 413 Payload Too Large"},
      {"valid, half-closed", probe, true, "HTTP/1.1 200 OK"},
      {"malformed, half-closed", malformed, true, "HTTP/1.1 400 Bad Request"},
      {"oversized, half-closed", oversized, true, "HTTP/1.1 413 Payload Too Large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = connectTo(port);
    ASSERT_EQ(::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.request.size()));
    // Closes only the sending side; the socket can still receive the answer.
    if (c.halfClose) ::shutdown(fd, SHUT_WR);
    const std::string answer = readUntilClosed(fd, std::chrono::seconds(3));
    ::close(fd);
    // Compares only the status line; an empty answer has no "\r\n", so find gives npos and the
    // whole empty string is compared.
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.statusLine) << answer;
  }
  backend.stop();
}

TEST(DevBackendLimitsTest, RefusesOversizedBodiesAndBoundsWhatItKeeps) {
  const auto feedback = [](int n) {
    return FeedbackRequestDTO{QStringLiteral("message %1").arg(n), QStringLiteral("Bug"), {}, ClientMetadataDTO{}};
  };
  // The kept sizes are measured on compact JSON, so the limit is set from the compact size; every
  // message has one digit, so all five bodies are the same size.
  const size_t bodySize = QJsonDocument(feedback(1).toJson()).toJson(QJsonDocument::Compact).size();
  DevBackend::Limits limits;
  limits.maxBodyBytes = 4096;
  // Room for three and a half bodies: a fourth pushes the total over, and the oldest is dropped.
  limits.maxKeptBytes = bodySize * 3 + bodySize / 2;
  DevBackend backend(limits);
  const int port = backend.start(0).value();
  httplib::Client client("127.0.0.1", port);

  // One byte over maxBodyBytes gives 413 before any route runs.
  const auto oversized = client.Post("/api/feedback", std::string(4097, ' '), "application/json");
  ASSERT_TRUE(oversized);
  EXPECT_EQ(oversized->status, 413);
  // Exactly maxBodyBytes is read in full, and then refused as not JSON; nothing is kept.
  const auto atTheLimit = client.Post("/api/feedback", std::string(4096, ' '), "application/json");
  ASSERT_TRUE(atTheLimit);
  EXPECT_EQ(atTheLimit->status, 400) << "read, then refused as not JSON";

  for (int n = 1; n <= 5; ++n) {
    const auto sent =
        client.Post("/api/feedback", QJsonDocument(feedback(n).toJson()).toJson().toStdString(), "application/json");
    ASSERT_TRUE(sent && sent->status == 200) << n;
  }
  const QJsonArray kept = backend.receivedFeedback();
  // After five posts, bodies 1 and 2 are gone, leaving 3, 4 and 5 in order.
  ASSERT_EQ(kept.size(), 3) << "the oldest go first once the kept total is reached";
  EXPECT_EQ(FeedbackRequestDTO::decode(kept.at(0)).value(), feedback(3));
  EXPECT_EQ(FeedbackRequestDTO::decode(kept.at(2)).value(), feedback(5));
}

TEST_F(DevBackendTest, InjectedFaultsApplyToTheNextMatchingRequests) {
  // Two failures, only for the professions path.
  failNext(R"({"status":503,"count":2,"path":"/api/professions"})");
  // Another path is not affected.
  ASSERT_TRUE(send<FeedbackResponseDTO>(
      QStringLiteral("feedback"),
      FeedbackRequestDTO{QStringLiteral("m"), QStringLiteral("Bug"), {}, ClientMetadataDTO{}}.toJson()));
  // Each of the two calls uses up one unit of the count.
  for (int i = 0; i < 2; ++i) {
    const auto failed = runTask(api.fetchProfessions(std::nullopt));
    ASSERT_TRUE(failed && !failed.value());
    ASSERT_NE(failed->error().backend(), nullptr);
    EXPECT_EQ(failed->error().backend()->code, QStringLiteral("dev_injected_failure"));
    // The injected body carries only a code, so this message and the retryable flag come from the
    // client's handling of the 503.
    EXPECT_EQ(failed->error().backend()->message, QStringLiteral("Backend request failed."));
    EXPECT_TRUE(failed->error().backend()->retryable);
  }
  // The count is used up, so the fault is gone and the route answers.
  const auto recovered = runTask(api.fetchProfessions(std::nullopt));
  ASSERT_TRUE(recovered && recovered.value());

  struct Case {
    const char* spec;
    BackendAPIError expected;
  };
  // Each case arms one failure with no path, so it hits the very next /api/ request; the expected
  // errors show how the client reads each body kind and status.
  const Case cases[] = {
      {R"({"status":429,"body":"string"})",
       {QStringLiteral("rate_limited"), QStringLiteral("Injected failure"), 429, true, std::nullopt, std::nullopt}},
      {R"({"status":502,"body":"non-json"})",
       {QStringLiteral("service_unavailable"), QStringLiteral("Backend request failed with status 502."), 502, true,
        std::nullopt, std::nullopt}},
      {R"({"status":404,"body":"empty"})",
       {QStringLiteral("request_failed"), QStringLiteral("Backend request failed with status 404."), 404, false,
        std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    failNext(c.spec);
    const auto failed = runTask(api.fetchProfessions(std::nullopt));
    ASSERT_TRUE(failed && !failed.value()) << c.spec;
    ASSERT_NE(failed->error().backend(), nullptr) << c.spec;
    // Comparing the whole error checks the code, message, status and retryable flag at once.
    EXPECT_EQ(*failed->error().backend(), c.expected) << c.spec;
  }
}

// A free loopback port for the program (bound and released; the program binds it right after).
int freePort() {
  // Listening on port 0 gets a free port from the system; the port is released when probe goes out
  // of scope on return.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

TEST(DevBackendProgramTest, ServesOnTheGivenPortAndStopsOnSigterm) {
  const int port = freePort();
  QProcess program;
  // The program's path comes from ZQ_DEV_BACKEND_PROGRAM, defined at build time.
  program.start(QStringLiteral(ZQ_DEV_BACKEND_PROGRAM), {QStringLiteral("--port"), QString::number(port)});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(program.waitForReadyRead(10'000));  // the "listening" line comes once the port is bound
  // The first output line must name the port it listens on.
  EXPECT_TRUE(program.readAllStandardOutput().contains(QByteArray::number(port)));

  httplib::Client client("127.0.0.1", port);
  const auto probe = client.Get("/hotspot-detect.html");
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->status, 200);

  program.terminate();  // SIGTERM
  ASSERT_TRUE(program.waitForFinished(10'000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  // SIGTERM must bring a normal exit with code 0, and not a death by signal.
  EXPECT_EQ(program.exitCode(), 0);
}

TEST(DevBackendProgramTest, ATakenPortFailsSayingSo) {
  DevBackend first;
  // The first backend keeps the port for the whole test.
  const int port = first.start(0).value();
  DevBackend second;
  // The backend sets only SO_REUSEADDR and not SO_REUSEPORT, so this second bind fails with
  // EADDRINUSE.
  const auto taken = second.start(port);
  ASSERT_FALSE(taken.hasValue());
  EXPECT_EQ(taken.error(), QStringLiteral("cannot listen on 127.0.0.1:%1: the port is already in use").arg(port));

  QProcess program;
  program.start(QStringLiteral(ZQ_DEV_BACKEND_PROGRAM), {QStringLiteral("--port"), QString::number(port)});
  ASSERT_TRUE(program.waitForFinished(10'000));
  // Exit code 1 is for a failure to listen, and the cause is written to stderr.
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_TRUE(program.readAllStandardError().contains("the port is already in use"));
}

TEST(DevBackendProgramTest, RejectsABadPort) {
  // Port 0, a port over 65535, a non-number and an unknown flag must all be refused.
  for (const QStringList& args : {QStringList{"--port", "0"}, QStringList{"--port", "70000"},
                                  QStringList{"--port", "x"}, QStringList{"--bogus"}}) {
    QProcess program;
    program.start(QStringLiteral(ZQ_DEV_BACKEND_PROGRAM), args);
    ASSERT_TRUE(program.waitForFinished(10'000));
    // Exit code 2 is for bad arguments, apart from code 1 for a failure to listen.
    EXPECT_EQ(program.exitCode(), 2) << args.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace zq::devbackend
