#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zq {

// How selected text is captured from an application. The persisted string is the stored and wire
// form (configuration file, usage events); the order of allReadStrategies() is the order offered to
// the user.
enum class ReadStrategy {
  automatic,                // accessibility first, clipboard as fallback, no fixed route
  axSmartRead,              // accessibility only
  clipboardCopy,            // clipboard only (synthetic copy)
  clipboardWithAXFallback,  // clipboard first, accessibility as fallback
  axWithClipboardFallback,  // accessibility first, then a forced clipboard copy
};

const std::array<ReadStrategy, 5>& allReadStrategies();
QString persistedString(ReadStrategy strategy);
// Exact, case-sensitive match of a persisted string; no value for anything else.
std::optional<ReadStrategy> readStrategyFromString(const QString& persisted);

}  // namespace zq
