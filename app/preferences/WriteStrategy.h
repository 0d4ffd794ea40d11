#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zq {

// How accepted text is written back into an application. Persisted and ordered like ReadStrategy.
enum class WriteStrategy {
  automatic,        // the write-back path chooses
  axSmart,          // replace through accessibility, keeping the selection
  plainPaste,       // paste without deleting first
  deleteThenPaste,  // delete the selection, then paste
  typeCharacters,   // type the text character by character
};

const std::array<WriteStrategy, 5>& allWriteStrategies();
QString persistedString(WriteStrategy strategy);
// Exact, case-sensitive match of a persisted string; no value for anything else.
std::optional<WriteStrategy> writeStrategyFromString(const QString& persisted);

}  // namespace zq
