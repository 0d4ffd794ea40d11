// The local stand-in answering requests that the application's own client builds.
#include <gtest/gtest.h>
#include <httplib.h>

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

class DevBackendTest : public ::testing::Test {
 protected:
  DevBackendTest() {
    port = backend.start(0).value();
    BackendEnvironment::setBaseURLOverrideForTesting(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    api.network().setProxy(QNetworkProxy::NoProxy);
  }
  ~DevBackendTest() override {
    BackendEnvironment::setBaseURLOverrideForTesting(std::nullopt);
    backend.stop();
  }

  httplib::Result post(const std::string& path, const std::string& body, const std::string& type = "application/json") {
    httplib::Client client("127.0.0.1", port);
    return client.Post(path, body, type);
  }
  QJsonValue getJson(const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get(path);
    EXPECT_TRUE(result && result->status == 200) << path;
    if (!result) return {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
  }
  void failNext(const std::string& spec) { ASSERT_EQ(post("/dev/fail-next", spec)->status, 200) << spec; }

  template <typename Response>
  BackendResult<Response> send(const QString& path, const QJsonObject& body) {
    auto result = runTask(api.sendRequest<Response>(path, QStringLiteral("POST"), body, BackendAPI::kFeedbackTimeout));
    EXPECT_TRUE(result.has_value());
    return result.value_or(BackendResult<Response>(Unexpected{DecodingError{{}, QStringLiteral("hung")}}));
  }

  DevBackend backend;
  int port = 0;
  platform::testing::TestPlatform tp;
  platform::testing::FakeNetworkPath path;
  QNetworkAccessManager probeNetwork;
  NetworkStatusMonitor monitor{tp.scheduler, path, probeNetwork, []() { return QUrl(); }};
  BackendAPI api{tp.scheduler, tp.preferences, &monitor};
};

TEST_F(DevBackendTest, AnswersTheFourEndpointsForClientRequests) {
  RewriteV2Variables variables;
  variables.targetsection = QStringLiteral("teh  draft i wrote");
  variables.professionid = QStringLiteral("general");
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
  EXPECT_EQ(ids, QStringList({"general", "legal", "medical", "academic", "technical", "marketing"}));
  const auto unchanged = runTask(api.fetchProfessions(list.version));
  ASSERT_TRUE(unchanged && unchanged.value());
  EXPECT_EQ(unchanged->value().notModified, true);

  FeedbackRequestDTO feedback{QStringLiteral("Love it"),
                              QStringLiteral("Feature"),
                              {{QStringLiteral("source"), QStringLiteral("macos_feedback_panel")}},
                              BackendAPI::makeClientMetadataDTO(std::nullopt, std::nullopt)};
  const auto sent = send<FeedbackResponseDTO>(QStringLiteral("feedback"), feedback.toJson());
  ASSERT_TRUE(sent) << sent.error().description().toStdString();
  EXPECT_EQ(sent->status, QStringLiteral("received"));
  const QJsonArray keptFeedback = getJson("/dev/feedback").toArray();
  ASSERT_EQ(keptFeedback.size(), 1);
  EXPECT_EQ(FeedbackRequestDTO::decode(keptFeedback.at(0)).value(), feedback);

  ActivityEventDTO event{QStringLiteral("0F8C2D6E-3B1A-4C5D-9E7F-112233445566"),
                         QStringLiteral("app_launch_completed"),
                         QStringLiteral("2026-01-01T00:00:00Z"),
                         BackendAPI::makeClientMetadataDTO(std::nullopt, std::nullopt),
                         {{QStringLiteral("userId"), QStringLiteral("U")}}};
  ASSERT_TRUE(send<FeedbackResponseDTO>(QStringLiteral("activity"), event.toJson()));
  const QJsonArray keptActivity = getJson("/dev/activity").toArray();
  ASSERT_EQ(keptActivity.size(), 1);
  EXPECT_EQ(ActivityEventDTO::decode(keptActivity.at(0)).value(), event);

  httplib::Client client("127.0.0.1", port);
  EXPECT_EQ(client.Get("/hotspot-detect.html")->status, 200);
}

TEST_F(DevBackendTest, MalformedRequestsAnswer400NamingTheMember) {
  RewriteV2RequestDTO good;
  good.client = BackendAPI::makeClientMetadataDTO(std::nullopt, std::nullopt);
  QJsonObject missingTarget = good.toJson();
  QJsonObject prompt = missingTarget[QStringLiteral("prompt")].toObject();
  QJsonObject vars = prompt[QStringLiteral("variables")].toObject();
  vars.remove(QStringLiteral("targetsection"));
  prompt[QStringLiteral("variables")] = vars;
  missingTarget[QStringLiteral("prompt")] = prompt;
  QJsonObject capitalVerbosity = good.toJson();
  capitalVerbosity[QStringLiteral("text")] = QJsonObject{{QStringLiteral("verbosity"), QStringLiteral("LOW")}};
  QJsonObject wrongVersion = good.toJson();
  wrongVersion[QStringLiteral("version")] = QStringLiteral("1");
  FeedbackRequestDTO feedback{QStringLiteral("m"), QStringLiteral("Other"), {}, good.client};
  QJsonObject event = ActivityEventDTO{}.toJson();
  event.remove(QStringLiteral("queuedAt"));

  const auto compact = [](const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
  };
  struct Case {
    std::string path;
    std::string body;
    std::string type;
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
  };
  for (const Case& c : cases) {
    auto result = post(c.path, c.body, c.type);
    ASSERT_TRUE(result) << c.path;
    EXPECT_EQ(result->status, 400) << c.path << " " << c.named;
    const auto envelope = decodeJson<APIErrorEnvelopeDTO>(QByteArray::fromStdString(result->body));
    ASSERT_TRUE(envelope && envelope->errorDetail) << result->body;
    EXPECT_EQ(envelope->errorDetail->code, QStringLiteral("invalid_request"));
    EXPECT_TRUE(envelope->errorDetail->message.value_or(QString()).contains(QString::fromLatin1(c.named)))
        << result->body;
  }
  EXPECT_EQ(getJson("/dev/feedback").toArray().size(), 0);  // nothing malformed is kept
}

TEST_F(DevBackendTest, InjectedFaultsApplyToTheNextMatchingRequests) {
  failNext(R"({"status":503,"count":2,"path":"/api/professions"})");
  // Another path is not affected.
  ASSERT_TRUE(send<FeedbackResponseDTO>(
      QStringLiteral("feedback"),
      FeedbackRequestDTO{QStringLiteral("m"), QStringLiteral("Bug"), {}, ClientMetadataDTO{}}.toJson()));
  for (int i = 0; i < 2; ++i) {
    const auto failed = runTask(api.fetchProfessions(std::nullopt));
    ASSERT_TRUE(failed && !failed.value());
    ASSERT_NE(failed->error().backend(), nullptr);
    EXPECT_EQ(failed->error().backend()->code, QStringLiteral("dev_injected_failure"));
    EXPECT_EQ(failed->error().backend()->message, QStringLiteral("Backend request failed."));
    EXPECT_TRUE(failed->error().backend()->retryable);
  }
  const auto recovered = runTask(api.fetchProfessions(std::nullopt));
  ASSERT_TRUE(recovered && recovered.value());

  struct Case {
    const char* spec;
    BackendAPIError expected;
  };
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
    EXPECT_EQ(*failed->error().backend(), c.expected) << c.spec;
  }
}

// A free loopback port for the program (bound and released; the program binds it right after).
int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

TEST(DevBackendProgramTest, ServesOnTheGivenPortAndStopsOnSigterm) {
  const int port = freePort();
  QProcess program;
  program.start(QStringLiteral(ZQ_DEV_BACKEND_PROGRAM), {QStringLiteral("--port"), QString::number(port)});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(program.waitForReadyRead(10'000));  // the "listening" line comes once the port is bound
  EXPECT_TRUE(program.readAllStandardOutput().contains(QByteArray::number(port)));

  httplib::Client client("127.0.0.1", port);
  const auto probe = client.Get("/hotspot-detect.html");
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->status, 200);

  program.terminate();  // SIGTERM
  ASSERT_TRUE(program.waitForFinished(10'000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

TEST(DevBackendProgramTest, RejectsABadPort) {
  for (const QStringList& args : {QStringList{"--port", "0"}, QStringList{"--port", "70000"},
                                  QStringList{"--port", "x"}, QStringList{"--bogus"}}) {
    QProcess program;
    program.start(QStringLiteral(ZQ_DEV_BACKEND_PROGRAM), args);
    ASSERT_TRUE(program.waitForFinished(10'000));
    EXPECT_EQ(program.exitCode(), 2) << args.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace zq::devbackend
