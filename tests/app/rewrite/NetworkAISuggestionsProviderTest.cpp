// The pieces of a rewrite request and the mapping of its failures, as tables.
#include <gtest/gtest.h>

#include "app/rewrite/NetworkAISuggestionsProvider.h"
#include "tests/app/rewrite/SuggestionsProviderFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using Provider = NetworkAISuggestionsProvider;
using testsupport::StdoutCapture;

// concise alone lowers verbosity and detailed alone raises it; both together or neither leave
// medium, whatever other traits appear.
TEST(RewriteRequestTest, VerbosityFollowsConciseAndDetailed) {
  const struct {
    QStringList traits;
    Verbosity expected;
  } cases[] = {
      {{"concise"}, Verbosity::low},
      {{"natural", "concise", "friendly"}, Verbosity::low},
      {{"detailed"}, Verbosity::high},
      {{"concise", "detailed"}, Verbosity::medium},
      {{"natural", "friendly"}, Verbosity::medium},
      {{}, Verbosity::medium},
      {{"Concise"}, Verbosity::medium},  // identifiers are exact
  };
  for (const auto& c : cases)
    EXPECT_EQ(Provider::verbosityFor(c.traits), c.expected) << c.traits.join(',').toStdString();
}

// cutContext clamps the location to 0..length and the length to what remains, then returns the
// text before the range and the text after it. For location 40 in 17 units, the location becomes
// 17, so pre is all of the text and post is empty; for length -3 at 6, the range is empty and post
// starts at brave.
TEST(RewriteRequestTest, ContextCutClampsTheRangeInUtf16Units) {
  const QString text = QStringLiteral("Hello brave world");    // 17 units
  // Units 0 and 1 are the emoji and unit 2 the space, so range {3, 2} covers ok.
  const QString emoji = QStringLiteral("\U0001F600 ok then");  // the emoji is two units
  const struct {
    const char* name;
    QString full;
    ax::Range range;
    QString pre;
    QString post;
  } cases[] = {
      {"middle", text, {6, 5}, "Hello ", " world"},
      {"selection at start", text, {0, 5}, "", " brave world"},
      {"selection at end", text, {12, 5}, "Hello brave ", ""},
      {"negative location counts as 0", text, {-4, 5}, "", " brave world"},
      {"location past the end", text, {40, 3}, text, ""},
      {"negative length counts as 0", text, {6, -3}, "Hello ", "brave world"},
      {"over-long length stops at the end", text, {6, 1000}, "Hello ", ""},
      {"empty range", text, {5, 0}, "Hello", " brave world"},
      {"emoji before the selection", emoji, {3, 2}, "\U0001F600 ", " then"},
      {"empty text", QString(), {3, 2}, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Provider::cutContext(c.full, c.range), (Provider::ContextCut{c.pre, c.post})) << c.name;
  }
}

class ApplicationNameTest : public testsupport::SuggestionsProviderFixture {};

// applicationName prefers a given name, even an empty one, then the frontmost application's name,
// then Unknown.
TEST_F(ApplicationNameTest, GivenNameThenFrontmostThenUnknown) {
  // The section header carries a space before its line break.
  EXPECT_EQ(Provider::writingContextSection(QStringLiteral("Mail")),
            QStringLiteral("## Writing Context \n- Writing Platform: Mail"));

  // No frontmost application.
  EXPECT_EQ(provider.applicationName(QStringLiteral("Mail")), QStringLiteral("Mail"));
  EXPECT_EQ(provider.applicationName(QString()), QString());  // present though empty: used as is
  EXPECT_EQ(provider.applicationName(std::nullopt), QStringLiteral("Unknown"));

  workspace.addApplication({42, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), {}});
  workspace.bringToFront(42);
  EXPECT_EQ(provider.applicationName(std::nullopt), QStringLiteral("Text Editor"));
  EXPECT_EQ(provider.applicationName(QStringLiteral("Mail")), QStringLiteral("Mail"));
  EXPECT_EQ(provider.applicationName(QString()), QString());

  // A frontmost application without a name counts as none.
  workspace.addApplication({43, QStringLiteral("org.example.Nameless"), QString(), {}});
  workspace.bringToFront(43);
  EXPECT_EQ(provider.applicationName(std::nullopt), QStringLiteral("Unknown"));

  // Without a workspace at all.
  Provider bare(Provider::Services{api, traits, professions, history, tp.preferences, nullptr});
  EXPECT_EQ(bare.applicationName(std::nullopt), QStringLiteral("Unknown"));
}

// Status is fixed at 503 and the request id is absent, so the cases vary only code, message,
// retryable flag and retry time.
BackendAPIError backendError(const char* code, const char* message, bool retryable = true,
                             std::optional<qint64> retryAfter = std::nullopt) {
  return BackendAPIError{QString::fromUtf8(code), QString::fromUtf8(message), 503, retryable, retryAfter, std::nullopt};
}

// Mapping goes by exact code. rate_limited gives the busy message, plus Try again in N seconds
// when a retry time is given, and is always retryable. service_unavailable and provider_timeout
// show the service's message unless it is empty, blanks included, and are always retryable. Any
// other code, even one differing only in case, shows the generic message and keeps both the code
// and the error's own retryable flag.
TEST(RewriteFailureMappingTest, BackendErrorsByCode) {
  using Kind = RewriteFailureKind;
  const QString busy = QStringLiteral("Zenquill is receiving too many requests.");
  const QString unavailable = QStringLiteral("Zenquill service is temporarily unavailable. Please try again shortly.");
  const QString generic = QStringLiteral("Zenquill couldn't rewrite this text right now.");
  const struct {
    const char* name;
    BackendAPIError error;
    SuggestionFetchResult expected;
  } cases[] = {
      {"rate limited without a retry time: no trailing blank", backendError("rate_limited", "slow down"),
       SuggestionFetchResult::failure(busy, true, "rate_limited", Kind::rateLimited)},
      {"rate limited, 0 s", backendError("rate_limited", "", true, 0),
       SuggestionFetchResult::failure(busy + " Try again in 0 seconds.", true, "rate_limited", Kind::rateLimited)},
      {"rate limited, 1 s keeps the plural", backendError("rate_limited", "", false, 1),
       SuggestionFetchResult::failure(busy + " Try again in 1 seconds.", true, "rate_limited", Kind::rateLimited)},
      {"rate limited, 30 s", backendError("rate_limited", "x", true, 30),
       SuggestionFetchResult::failure(busy + " Try again in 30 seconds.", true, "rate_limited", Kind::rateLimited)},
      {"code differing in case is not rate limiting", backendError("Rate_Limited", "slow down", true, 30),
       SuggestionFetchResult::failure(generic, true, "Rate_Limited", Kind::other)},
      {"service unavailable shows the service's message", backendError("service_unavailable", "Down for upgrade"),
       SuggestionFetchResult::failure("Down for upgrade", true, "service_unavailable", Kind::serviceUnavailable)},
      {"service unavailable, not retryable, is still retryable", backendError("service_unavailable", "", false),
       SuggestionFetchResult::failure(unavailable, true, "service_unavailable", Kind::serviceUnavailable)},
      {"provider_timeout with an empty message", backendError("provider_timeout", ""),
       SuggestionFetchResult::failure(unavailable, true, "provider_timeout", Kind::serviceUnavailable)},
      {"provider_timeout with a blank message shows the blanks", backendError("provider_timeout", "   "),
       SuggestionFetchResult::failure("   ", true, "provider_timeout", Kind::serviceUnavailable)},
      {"other code, retryable", backendError("dev_injected_failure", "Injected failure", true),
       SuggestionFetchResult::failure(generic, true, "dev_injected_failure", Kind::other)},
      {"other code, not retryable", backendError("request_failed", "Bad input", false),
       SuggestionFetchResult::failure(generic, false, "request_failed", Kind::other)},
      {"empty code", backendError("", "", false), SuggestionFetchResult::failure(generic, false, "", Kind::other)},
  };
  // A backend error wrapped in BackendRequestError must map the same way and print nothing; only
  // offline verdicts from transport failures write a line.
  for (const auto& c : cases) {
    EXPECT_EQ(Provider::mapBackendError(c.error), c.expected) << c.name;
    StdoutCapture out;
    EXPECT_EQ(Provider::mapFailure(BackendRequestError(c.error)), c.expected) << c.name;
    EXPECT_EQ(out.text(), QString()) << c.name;
    EXPECT_TRUE(c.expected.suggestions.isEmpty());
  }
}

// A transport failure that may mean no network becomes offline when the path is down and service
// unavailable when it is up. A failed network session and an unreachable network are offline even
// with the path up. TLS failures, cancellations and undecodable answers become a bare,
// non-retryable failure, and an answer that is not HTTP maps to service unavailable.
TEST(RewriteFailureMappingTest, TransportFailuresByNetworkPath) {
  const SuggestionFetchResult offline =
      SuggestionFetchResult::failure(QStringLiteral("You're offline. Check your connection to polish your writing."),
                                     true, QStringLiteral("offline"), RewriteFailureKind::offline);
  // The offline factory must equal the explicit failure, so tests can use either one.
  ASSERT_EQ(SuggestionFetchResult::offline(), offline);
  const SuggestionFetchResult unavailable = SuggestionFetchResult::failure(
      QStringLiteral("Zenquill service is temporarily unavailable. Please try again shortly."), true,
      QStringLiteral("service_unavailable"), RewriteFailureKind::serviceUnavailable);
  // The bare failure has no message and no code and is not retryable.
  const SuggestionFetchResult other =
      SuggestionFetchResult::failure(std::nullopt, false, std::nullopt, RewriteFailureKind::other);

  // The last argument says whether the network path was satisfied when the request failed.
  const auto transport = [](QNetworkReply::NetworkError code, const char* message, bool pathOnline) {
    return BackendRequestError(TransportError{code, QString::fromLatin1(message), pathOnline});
  };
  const struct {
    const char* name;
    BackendRequestError error;
    SuggestionFetchResult expected;
  } cases[] = {
      {"refused, path up", transport(QNetworkReply::ConnectionRefusedError, "Connection refused", true), unavailable},
      {"refused, path down", transport(QNetworkReply::ConnectionRefusedError, "Connection refused", false), offline},
      {"unknown host, path up", transport(QNetworkReply::HostNotFoundError, "Host not found", true), unavailable},
      {"unknown host, path down", transport(QNetworkReply::HostNotFoundError, "Host not found", false), offline},
      {"our deadline, path up", transport(QNetworkReply::TimeoutError, "The request timed out.", true), unavailable},
      {"our deadline, path down", transport(QNetworkReply::TimeoutError, "The request timed out.", false), offline},
      {"closed without an answer, path up", transport(QNetworkReply::RemoteHostClosedError, "closed", true),
       unavailable},
      {"closed without an answer, path down", transport(QNetworkReply::RemoteHostClosedError, "closed", false),
       offline},
      {"network session failed", transport(QNetworkReply::NetworkSessionFailedError, "Network session error.", true),
       offline},
      {"network unreachable", transport(QNetworkReply::UnknownNetworkError, "Network unreachable", true), offline},
      {"TLS failure, path up", transport(QNetworkReply::SslHandshakeFailedError, "SSL handshake failed", true), other},
      {"cancelled, path up", transport(QNetworkReply::OperationCanceledError, "Operation canceled", true), other},
      {"not an HTTP answer", BackendRequestError(BackendRequestError::BadServerResponse{}), unavailable},
      {"answer that does not decode", BackendRequestError(DecodingError{"response.rewrite", "missing"}), other},
  };
  // Each offline verdict prints exactly this line; every other mapping prints nothing.
  const QString offlineLine = QStringLiteral("[ZQ-Mac] \u26A0\uFE0F Offline detected during rewrite request.");
  for (const auto& c : cases) {
    StdoutCapture out;
    EXPECT_EQ(Provider::mapFailure(c.error), c.expected) << c.name;
    const QStringList lines = out.lines();
    if (c.expected.failureKind == RewriteFailureKind::offline) {
      EXPECT_EQ(lines, QStringList{offlineLine}) << c.name;
    } else {
      EXPECT_TRUE(lines.isEmpty()) << c.name;
    }
  }
}

// Backend errors are described field by field, with strings quoted and absent optionals written as
// nil; a transport error is described by its message alone.
TEST(RewriteFailureMappingTest, FailureDescriptionListsEveryFieldOfABackendError) {
  EXPECT_EQ(Provider::failureDescription(BackendRequestError(
                BackendAPIError{"rate_limited", "Slow down", 429, true, 30, QStringLiteral("req-1")})),
            QStringLiteral("BackendAPIError(code: \"rate_limited\", message: \"Slow down\", statusCode: 429, "
                           "retryable: true, retryAfterSeconds: 30, requestId: \"req-1\")"));
  EXPECT_EQ(Provider::failureDescription(
                BackendRequestError(BackendAPIError{"x", "", 500, false, std::nullopt, std::nullopt})),
            QStringLiteral("BackendAPIError(code: \"x\", message: \"\", statusCode: 500, retryable: false, "
                           "retryAfterSeconds: nil, requestId: nil)"));
  EXPECT_EQ(Provider::failureDescription(BackendRequestError(
                TransportError{QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"), true})),
            QStringLiteral("Connection refused"));
}

}  // namespace
}  // namespace zq
