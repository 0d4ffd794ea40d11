#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include <QCoroTask>

#include "app/backend/BackendRequestError.h"
#include "app/backend/BackendWireTypes.h"
#include "app/rewrite/AISuggestionsProvider.h"
#include "platform/ax/Value.h"

namespace zq {
namespace platform {
class Preferences;
class Workspace;
}  // namespace platform

class BackendAPI;
class DesiredWritingProfessionStore;
class DesiredWritingTraitStore;
class LocalRewriteStore;

// The provider the application uses: builds the backend's rewrite request from the capture, the
// host application, the person's writing traits and profession and their recent rewrites, sends
// it, and answers exactly one suggestion or a failure the review window can show. Main thread;
// nothing is cached between fetches, so each one reads the preferences and the history anew.
class NetworkAISuggestionsProvider final : public AISuggestionsProvider {
 public:
  // The services a fetch reads. All must outlive the provider; without a workspace no frontmost
  // application is known.
  struct Services {
    BackendAPI& backend;
    DesiredWritingTraitStore& traits;
    DesiredWritingProfessionStore& professions;
    LocalRewriteStore& history;
    platform::Preferences& preferences;
    platform::Workspace* workspace = nullptr;
  };

  // The text before and after the selection that goes with the request.
  struct ContextCut {
    QString precontext;
    QString postcontext;
    bool operator==(const ContextCut&) const = default;
  };

  static constexpr int kUserExampleLimit = 5;
  static const QString kWritingContextPrefix;    // "## Writing Context \n- Writing Platform: "
  static const QString kUnknownApplicationName;  // "Unknown"
  static const QString kRateLimitedMessage;
  static const QString kServiceUnavailableMessage;
  static const QString kGenericFailureMessage;
  static const QString kServiceUnavailableCode;  // "service_unavailable"
  static const QString kEmptyRewriteCode;        // "empty_rewrite"

  explicit NetworkAISuggestionsProvider(Services services);

  QCoro::Task<SuggestionFetchResult> fetchSuggestions(CapturedText captured, std::optional<QString> hostAppId,
                                                      std::optional<QString> hostAppName) override;

  // The host's name as the request names it: the given name when there is one (even empty), else
  // the frontmost application's name, else "Unknown".
  QString applicationName(const std::optional<QString>& hostAppName) const;

  // The person's past rewrites for this host and these traits, as the history store's JSON text
  // ("[]" when there are none or the history cannot be read). Resumes on the main queue.
  static QCoro::Task<QString> fetchUserExamplesSection(LocalRewriteStore& history, std::optional<QString> hostAppId,
                                                       QStringList writingTraitIDs, int limit);

  static QString writingContextSection(const QString& applicationName);
  // low for concise alone, high for detailed alone, medium otherwise.
  static Verbosity verbosityFor(const QStringList& traitIDs);
  // Everything before and after the captured range, in UTF-16 units; the range is clamped to the
  // text, and whatever lies inside it is in neither part.
  static ContextCut cutContext(const QString& fullText, ax::Range range);

  // The result for a failed rewrite call (after the failure was logged).
  static SuggestionFetchResult mapFailure(const BackendRequestError& error);
  static SuggestionFetchResult mapBackendError(const BackendAPIError& error);
  // How a failure is logged: a backend error as its type and every field, others as their
  // description.
  static QString failureDescription(const BackendRequestError& error);

 private:
  Services services_;
};

}  // namespace zq
