#pragma once

#include <QString>
#include <optional>

#include <QCoroTask>

#include "app/accessibility/CapturedText.h"
#include "app/rewrite/SuggestionFetchResult.h"

namespace zq {

// Where rewrite suggestions come from. One operation, started and resumed on the main thread; it
// never fails outward: every failure is folded into the result. The arguments are taken by value
// because the task outlives its caller's frame. The provider must outlive the tasks it starts.
class AISuggestionsProvider {
 public:
  virtual ~AISuggestionsProvider() = default;

  // `hostAppId`: the host identifier (bundle identifier or host key) the capture resolved;
  // `hostAppName`: the host application's name. Either may be absent.
  virtual QCoro::Task<SuggestionFetchResult> fetchSuggestions(CapturedText captured, std::optional<QString> hostAppId,
                                                              std::optional<QString> hostAppName) = 0;
};

}  // namespace zq
