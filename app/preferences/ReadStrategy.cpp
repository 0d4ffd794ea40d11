/*
 * Maps each read strategy to its persisted string and back; the reverse lookup reuses the forward
 * mapping over allReadStrategies(), so a string added in persistedString() is found without a
 * second table.
 */
#include "app/preferences/ReadStrategy.h"

namespace zq {

const std::array<ReadStrategy, 5>& allReadStrategies() {
  // Built once, on the first call; the returned reference stays valid for the program's life.
  static const std::array<ReadStrategy, 5> all = {ReadStrategy::automatic, ReadStrategy::axSmartRead,
                                                  ReadStrategy::clipboardCopy, ReadStrategy::clipboardWithAXFallback,
                                                  ReadStrategy::axWithClipboardFallback};
  return all;
}

QString persistedString(ReadStrategy strategy) {
  switch (strategy) {
    case ReadStrategy::automatic:
      return QStringLiteral("automatic");
    case ReadStrategy::axSmartRead:
      return QStringLiteral("ax_smart_read");
    case ReadStrategy::clipboardCopy:
      return QStringLiteral("clipboard_copy");
    case ReadStrategy::clipboardWithAXFallback:
      return QStringLiteral("clipboard_with_ax_fallback");
    case ReadStrategy::axWithClipboardFallback:
      return QStringLiteral("ax_with_clipboard_fallback");
  }
  return {};
}

std::optional<ReadStrategy> readStrategyFromString(const QString& persisted) {
  // Linear search over the five values: "clipboard_copy" matches at the third entry, while
  // "Clipboard_Copy" matches none and yields nullopt.
  for (ReadStrategy s : allReadStrategies()) {
    if (persistedString(s) == persisted) return s;
  }
  return std::nullopt;
}

}  // namespace zq
