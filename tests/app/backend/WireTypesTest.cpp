// Strict decoding of the wire records, the error envelope and the error-code classification.
#include <gtest/gtest.h>

#include "app/backend/BackendAPI.h"
#include "app/backend/BackendWireTypes.h"
#include "tests/support/QtPrinters.h"

namespace zq {
namespace {

// Builds a rewrite request whose variables object ends with variablesTail (a leading comma and
// member, or nothing) and whose text.verbosity is the raw JSON given. The top-level extra array is
// a member the DTO does not know, so every body also checks that unknown members are ignored.
QByteArray rewriteRequestWith(const QString& variablesTail, const QString& verbosity = QStringLiteral("\"low\"")) {
  return QString::fromUtf8(
             R"({"version":"2","engine":"openai","prompt":{"variables":{)"
             R"("writingcontextsection":"c","writingqualitiessection":"q","precontext":"p",)"
             R"("postcontext":"o","userexamplesection":"u","professionid":"general"%1}},)"
             R"("client":{"installId":"I","appVersion":"1.0 b2","macOSVersion":"6.1.0","platform":"Linux",)"
             R"("buildNumber":"2","bundleId":"b","bundleName":"n"},"text":{"verbosity":%2},"extra":[1]})")
      .arg(variablesTail, verbosity)
      .toUtf8();
}

TEST(WireTypesTest, RewriteRequestDecodesStrictlyAndRoundTrips) {
  const Decoded<RewriteV2RequestDTO> ok =
      decodeJson<RewriteV2RequestDTO>(rewriteRequestWith(R"(,"targetsection":"t")"));
  // The streamed error description shows why decoding failed if it does.
  ASSERT_TRUE(ok) << ok.error().description().toStdString();
  EXPECT_EQ(ok->prompt.variables.targetsection, QStringLiteral("t"));
  EXPECT_EQ(ok->text.verbosity, Verbosity::low);
  // Encoding gives back the same record (unknown members were ignored on the way in).
  EXPECT_EQ(decodeJson<RewriteV2RequestDTO>(QJsonDocument(ok->toJson()).toJson()).value(), ok.value());

  struct Case {
    const char* name;
    QByteArray body;
    QString path;
  };
  // Each failure reports the dotted path of the offending member. Verbosity is matched
  // case-sensitively, so LOW fails at text.verbosity. Input that is not a JSON object, or not JSON
  // at all, fails with an empty path.
  const Case failures[] = {
      {"missing required", rewriteRequestWith(QString()), QStringLiteral("prompt.variables.targetsection")},
      {"null required", rewriteRequestWith(R"(,"targetsection":null)"),
       QStringLiteral("prompt.variables.targetsection")},
      {"wrong type", rewriteRequestWith(R"(,"targetsection":5)"), QStringLiteral("prompt.variables.targetsection")},
      {"verbosity in capitals", rewriteRequestWith(R"(,"targetsection":"t")", QStringLiteral("\"LOW\"")),
       QStringLiteral("text.verbosity")},
      {"not an object", QByteArray("[1,2]"), QString()},
      {"not JSON", QByteArray("plain text"), QString()},
  };
  // ASSERT_FALSE stops at the first body that wrongly decodes, before its error is read.
  for (const Case& c : failures) {
    const Decoded<RewriteV2RequestDTO> d = decodeJson<RewriteV2RequestDTO>(c.body);
    ASSERT_FALSE(d) << c.name;
    EXPECT_EQ(d.error().path, c.path) << c.name;
  }
}

// An absent member and an explicit null both give an empty optional, while a present value of the
// wrong type fails the whole decode.
TEST(WireTypesTest, OptionalMembersAreAbsentWhenMissingOrNullButFailWhenMistyped) {
  const auto professions = [](const char* json) { return decodeJson<ProfessionsResponseDTO>(QByteArray(json)); };

  const auto minimal = professions(R"({"professions":[]})");
  ASSERT_TRUE(minimal);
  EXPECT_FALSE(minimal->version.has_value());
  EXPECT_FALSE(minimal->defaultProfession.has_value());
  EXPECT_FALSE(minimal->notModified.has_value());                                              // absent, not false
  EXPECT_EQ(minimal->toJson(), QJsonObject({{QStringLiteral("professions"), QJsonArray()}}));  // no nulls written

  // The JSON key default fills defaultProfession, and an unknown member inside an array element is
  // ignored, as at the top level.
  const auto full =
      professions(R"({"version":null,"default":"general","notModified":false,"professions":[{"id":"a","label":"A"},)"
                  R"({"id":"b","label":"B","description":"d","unknown":1}]})");
  ASSERT_TRUE(full);
  EXPECT_FALSE(full->version.has_value());
  EXPECT_EQ(full->notModified, false);
  EXPECT_EQ(full->professions.size(), 2);
  EXPECT_EQ(full->professions[1].description, QStringLiteral("d"));

  // Array elements are named by index in the path, as in professions[0].label; an object where the
  // array belongs fails at professions itself.
  const std::pair<const char*, const char*> failures[] = {
      {R"({})", "professions"},
      {R"({"professions":{}})", "professions"},
      {R"({"professions":[],"version":3})", "version"},
      {R"({"professions":[],"notModified":"yes"})", "notModified"},
      {R"({"professions":[{"id":"a"}]})", "professions[0].label"},
      {R"({"professions":[{"id":"a","label":"A","description":false}]})", "professions[0].description"},
  };
  for (const auto& [json, path] : failures) {
    const auto d = professions(json);
    ASSERT_FALSE(d) << json;
    EXPECT_EQ(d.error().path, QString::fromLatin1(path)) << json;
  }
}

// A number with a fractional part, or a string holding digits, is rejected; whole numbers are read
// exactly.
TEST(WireTypesTest, IntegersMustBeWholeNumbers) {
  EXPECT_EQ(decodeJson<APIErrorDetailDTO>(R"({"retry_after_seconds":30})")->retryAfterSeconds, 30);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this value only comes
  // back if the decoder keeps full integer precision.
  EXPECT_EQ(decodeJson<APIErrorDetailDTO>(R"({"retry_after_seconds":9007199254740993})")->retryAfterSeconds,
            9007199254740993LL);
  EXPECT_FALSE(decodeJson<APIErrorDetailDTO>(R"({"retry_after_seconds":1.5})"));
  EXPECT_FALSE(decodeJson<APIErrorDetailDTO>(R"({"retry_after_seconds":"30"})"));
}

// The properties map accepts only string values; a number fails with a path naming its key, here
// properties.n.
TEST(WireTypesTest, FeedbackPropertiesMustAllBeStrings) {
  const QByteArray client =
      R"("client":{"installId":"I","appVersion":"a","macOSVersion":"m","platform":"p","buildNumber":"b","bundleId":"i","bundleName":"n"})";
  const auto ok =
      decodeJson<FeedbackRequestDTO>(R"({"message":"m","category":"Bug","properties":{"source":"s"},)" + client + "}");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->properties.value(QStringLiteral("source")), QStringLiteral("s"));
  const auto bad =
      decodeJson<FeedbackRequestDTO>(R"({"message":"m","category":"Bug","properties":{"n":1},)" + client + "}");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().path, QStringLiteral("properties.n"));
}

// The error member is read leniently: a string fills errorString and an object fills errorDetail.
// Any other shape leaves both empty without failing, including an object with a mistyped member,
// null, an array or a missing member. Only a body that is not JSON fails.
TEST(WireTypesTest, ErrorEnvelopeNeverFailsOnTheShapeOfError) {
  const auto envelope = [](const char* json) { return decodeJson<APIErrorEnvelopeDTO>(QByteArray(json)); };
  EXPECT_EQ(envelope(R"({"error":"slow down"})").value(),
            (APIErrorEnvelopeDTO{std::nullopt, QStringLiteral("slow down")}));
  // An empty object still yields a detail, with every field at its default.
  EXPECT_EQ(envelope(R"({"error":{}})").value(), (APIErrorEnvelopeDTO{APIErrorDetailDTO{}, std::nullopt}));
  for (const char* json :
       {R"({"error":{"retryable":"no"}})", R"({"error":5})", R"({"error":null})", R"({})", R"({"error":[1]})"}) {
    const auto d = envelope(json);
    ASSERT_TRUE(d) << json;
    EXPECT_FALSE(d->errorDetail.has_value()) << json;
    EXPECT_FALSE(d->errorString.has_value()) << json;
  }
  EXPECT_FALSE(envelope("Bad gateway"));
}

// Known words in the message are matched case-insensitively and take priority over the status. The
// status decides only when no such words appear.
TEST(WireTypesTest, ClassifyErrorCodeLetsMessageWordsWinOverTheStatus) {
  struct Case {
    const char* message;
    int status;
    const char* code;
  };
  // Too Many Requests with 503 shows the message beating a status that alone gives
  // service_unavailable. 500 and even 600 give service_unavailable, 429 gives rate_limited, and
  // other statuses such as 404 give request_failed.
  const Case cases[] = {
      {"", 600, "service_unavailable"},
      {"nothing known", 404, "request_failed"},
      {"RATE LIMIT reached", 200, "rate_limited"},
      {"Too Many Requests", 503, "rate_limited"},
      {"service unavailable", 400, "service_unavailable"},
      {"Provider Failure", 200, "service_unavailable"},
      {"whatever", 429, "rate_limited"},
      {"whatever", 500, "service_unavailable"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackendAPI::classifyErrorCode(QString::fromLatin1(c.message), c.status), QString::fromLatin1(c.code))
        << c.message << " " << c.status;
  }
}

// Free text a person wrote is replaced by its length in the log, while identifiers such as
// professionid and the bundle id stay readable.
TEST(WireTypesTest, LogTextWithholdsThePersonsText) {
  RewriteV2RequestDTO request;
  request.prompt.variables.targetsection = QStringLiteral("my secret draft");
  request.prompt.variables.userexamplesection = QStringLiteral("earlier rewrite");
  request.prompt.variables.professionid = QStringLiteral("legal");
  request.client.bundleId = QStringLiteral("org.example.Editor");
  const QString text = BackendAPI::redactedLogText(request.toJson());
  EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("earlier"))) << text.toStdString();
  // my secret draft has 15 characters, hence <15 chars>. The expected spacing shows the log text
  // is indented JSON with a space after each colon.
  EXPECT_TRUE(text.contains(QStringLiteral("\"targetsection\": \"<15 chars>\""))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\"professionid\": \"legal\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("org.example.Editor")));

  FeedbackRequestDTO feedback{QStringLiteral("the app ate my text 👍🏽"),
                              QStringLiteral("Bug"),
                              {{QStringLiteral("source"), QStringLiteral("macos_feedback_panel")}},
                              {}};
  const QString feedbackText = BackendAPI::redactedLogText(feedback.toJson());
  EXPECT_FALSE(feedbackText.contains(QStringLiteral("ate my"))) << feedbackText.toStdString();
  // The message is 20 plain characters plus a thumbs-up with a skin-tone modifier. 21 means that
  // pair counts as one character, not as its two code points or four UTF-16 units.
  EXPECT_TRUE(feedbackText.contains(QStringLiteral("\"message\": \"<21 chars>\""))) << feedbackText.toStdString();
  EXPECT_TRUE(feedbackText.contains(QStringLiteral("macos_feedback_panel")));
}

}  // namespace
}  // namespace zq
