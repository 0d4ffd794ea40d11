// Whole fetches against a loopback HTTP server, on virtual time: what goes on the wire and what
// comes back.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "app/backend/ClientMetadata.h"
#include "tests/app/rewrite/SuggestionsProviderFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace zq {
namespace {

// Fetches go to a loopback server whose responder can be swapped per test; every test starts with
// the answer Polished.
class RewriteRoundTripTest : public testsupport::SuggestionsProviderFixture {
 protected:
  RewriteRoundTripTest() {
    pointBackendAt(QString::fromStdString(server.origin()));
    answerRewrite("Polished.");
  }

  // The rewrite is spliced into the JSON unescaped, so callers pass JSON source text, as with the
  // escaped line breaks in the blank-rewrite table.
  void answerRewrite(std::string rewrite) {
    server.setResponder([rewrite](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"version":"2","engine":"openai","response":{"rewrite":")" + rewrite + R"("}})",
                           "application/json");
    });
  }

  QJsonObject sentBody() const {
    return QJsonDocument::fromJson(QByteArray::fromStdString(server.lastRequest().body)).object();
  }

  // Builds the request the provider should send, with client metadata from the current
  // preferences, so tests compare whole JSON bodies.
  RewriteV2RequestDTO expectedRequest(RewriteV2Variables variables, Verbosity verbosity,
                                      std::optional<QString> hostBundleId, QString hostName) {
    RewriteV2RequestDTO request;
    request.prompt.variables = std::move(variables);
    request.text.verbosity = verbosity;
    request.client =
        BackendAPI::makeClientMetadataDTO(ClientMetadata::current(tp.preferences), hostBundleId, std::move(hostName));
    return request;
  }

  testsupport::LocalHttpServer server;
};

// Traits saved as concise and clear give verbosity low and are sent in catalogue order; the stored
// profession, padded and capitalised, is sent as legal.
TEST_F(RewriteRoundTripTest, SendsTheExactRequestWithAtMostFiveExamples) {
  traits.saveDesiredWritingTraitIDs({QStringLiteral("concise"), QStringLiteral("clear")}, false);
  tp.preferences.setString(DesiredWritingProfessionStore::kSelectedProfessionKey, QStringLiteral(" Legal\n"));
  const QString host = QStringLiteral("org.example.Mail");
  const QStringList traitIDs{QStringLiteral("clear"), QStringLiteral("concise")};  // catalogue order
  // Seven rewrites a second apart are logged under the same host and traits, but the stored
  // examples hold only five.
  for (int i = 0; i < 7; ++i) {
    tp.scheduler.advance(platform::Millis(1000));
    history.logRewrite(host, QStringLiteral("user"), QStringLiteral("draft %1").arg(i),
                       QStringLiteral("Draft %1.").arg(i), QStringLiteral("hotkey"), QStringLiteral("ax"), traitIDs,
                       i == 2);
  }
  const QString examples = storedExamples(host, traitIDs);
  ASSERT_EQ(QJsonDocument::fromJson(examples.toUtf8()).array().size(), 5) << examples.toStdString();

  CapturedText captured;
  captured.fullText = QStringLiteral("Dear team, teh report is late. Thanks");
  captured.selectedText = QStringLiteral("teh report is late.");
  captured.contextText = QStringLiteral("context the provider does not use");
  // Range {11, 19} cuts Dear team, before the selection and Thanks after it from the full text;
  // the context text is not sent.
  captured.range = {11, 19};
  const SuggestionFetchResult result = fetch(captured, host, QStringLiteral("Mail"));

  EXPECT_EQ(server.lastRequest().path, "/api/rewrite");
  const RewriteV2Variables variables{QStringLiteral("## Writing Context \n- Writing Platform: Mail"),
                                     traits.promptTraitLines(),
                                     QStringLiteral("Dear team, "),
                                     QStringLiteral("teh report is late."),
                                     QStringLiteral(" Thanks"),
                                     examples,
                                     QStringLiteral("legal")};
  EXPECT_EQ(sentBody(), expectedRequest(variables, Verbosity::low, host, QStringLiteral("Mail")).toJson());

  ASSERT_EQ(result.suggestions.size(), 1);
  const Suggestion& suggestion = result.suggestions.front();
  // The id is generated, so the whole suggestion is compared only after being copied into the
  // expected success.
  EXPECT_FALSE(suggestion.id.isNull());
  EXPECT_EQ(suggestion.text, QStringLiteral("Polished."));
  EXPECT_EQ(suggestion.rankings, Suggestion::Rankings{});
  EXPECT_EQ(suggestion.total, 0);
  EXPECT_EQ(suggestion.traitIDs, traitIDs);
  EXPECT_EQ(result, SuggestionFetchResult::success({suggestion}));
}

// With nothing saved, the prompt traits default to natural and friendly, giving verbosity medium;
// the examples are an empty JSON array and the profession is general.
TEST_F(RewriteRoundTripTest, EmptyHistoryDefaultsAndASelectionUnlikeItsRange) {
  answerRewrite("");
  CapturedText captured;
  captured.fullText = QStringLiteral("abc def ghi");
  captured.selectedText = QStringLiteral("XYZ");  // not the text at the range: sent as captured
  // Range {4, 3} cuts abc and ghi around the range, while the captured selection XYZ is sent
  // unchanged in place of def.
  captured.range = {4, 3};
  const SuggestionFetchResult result = fetch(captured);

  const RewriteV2Variables variables{QStringLiteral("## Writing Context \n- Writing Platform: Unknown"),
                                     traits.promptTraitLines(),
                                     QStringLiteral("abc "),
                                     QStringLiteral("XYZ"),
                                     QStringLiteral(" ghi"),
                                     QStringLiteral("[]"),
                                     QStringLiteral("general")};
  // No host: the client block names this application, and the name sent is the one resolved.
  EXPECT_EQ(sentBody(),
            expectedRequest(variables, Verbosity::medium, std::nullopt, QStringLiteral("Unknown")).toJson());
  EXPECT_EQ(traits.promptTraitIDs(), (QStringList{QStringLiteral("natural"), QStringLiteral("friendly")}));

  // An empty rewrite of a selection is a failure, never a suggestion that would delete it.
  EXPECT_TRUE(result.suggestions.isEmpty());
  EXPECT_EQ(result.failureKind, RewriteFailureKind::other);
}

TEST_F(RewriteRoundTripTest, ABlankRewriteOfASelectionIsAFinalGenericFailure) {
  struct Row {
    const char* name;
    std::string rewrite;
    QString selection;
    bool failure;
  };
  // A rewrite that trims to nothing fails only when something was selected; with an empty
  // selection, an empty rewrite is still one suggestion.
  const Row rows[] = {
      {"empty", "", QStringLiteral("Some text"), true},
      {"spaces and line breaks", "  \\n \\t ", QStringLiteral("Some text"), true},
      {"a real rewrite", "Some text.", QStringLiteral("Some text"), false},
      {"empty of nothing selected", "", QString(), false},
  };
  for (const Row& row : rows) {
    answerRewrite(row.rewrite);
    const SuggestionFetchResult result = fetch(CapturedText::selectionOnly(row.selection));
    if (row.failure) {
      EXPECT_TRUE(result.suggestions.isEmpty()) << row.name;
      EXPECT_FALSE(result.isRetryable) << row.name;
      // Blank rewrites fail for good: they are not retryable and carry the generic message and the
      // empty-rewrite code.
      EXPECT_EQ(result.statusMessage, NetworkAISuggestionsProvider::kGenericFailureMessage) << row.name;
      EXPECT_EQ(result.errorCode, NetworkAISuggestionsProvider::kEmptyRewriteCode) << row.name;
    } else {
      EXPECT_EQ(result.suggestions.size(), 1) << row.name;
    }
  }
}

// detailed alone always gives verbosity high, so only the profession changes across the cases.
TEST_F(RewriteRoundTripTest, ProfessionIsNormalisedAgainstTheCatalogue) {
  traits.saveDesiredWritingTraitIDs({QStringLiteral("detailed")}, false);
  // Stored values are trimmed and lowercased before the catalogue lookup; anything the catalogue
  // lacks, Writer included, or no value at all sends general.
  const struct {
    std::optional<QString> stored;
    QString sent;
  } cases[] = {
      {std::nullopt, "general"},
      {QStringLiteral("unknown"), "general"},
      {QStringLiteral(" Writer\n"), "general"},
      {QStringLiteral(" Legal\n"), "legal"},
      {QStringLiteral("TECHNICAL"), "technical"},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      tp.preferences.setString(DesiredWritingProfessionStore::kSelectedProfessionKey, *c.stored);
    } else {
      // Removing the key covers the case where no profession was ever stored.
      tp.preferences.remove(DesiredWritingProfessionStore::kSelectedProfessionKey);
    }
    ASSERT_EQ(fetch(CapturedText::selectionOnly(QStringLiteral("hi"))).suggestions.size(), 1);
    const QJsonObject body = sentBody();
    EXPECT_EQ(body["prompt"]["variables"]["professionid"].toString(), c.sent)
        << c.stored.value_or("<none>").toStdString();
    EXPECT_EQ(body["text"]["verbosity"].toString(), QStringLiteral("high"));
  }
}

}  // namespace
}  // namespace zq
