/*
 * Maps each read strategy and each write strategy to the display name and the one-line description
 * the strategy window shows. Each overload is a single switch over its enumeration, and no further
 * state or call order is involved. A value that matches none of the listed enumerators falls out
 * of its switch and yields an empty string.
 */
#include "app/settings/StrategyLabels.h"

namespace zq {

// No default case: every read enumerator has its own case, so the return after the switch is
// reached only by a value cast in from outside the enumeration.
QString StrategyLabels::name(ReadStrategy strategy) {
  switch (strategy) {
    case ReadStrategy::automatic:
      return QStringLiteral("Automatic");
    case ReadStrategy::axSmartRead:
      return QStringLiteral("AX Smart Read");
    case ReadStrategy::clipboardCopy:
      return QStringLiteral("Clipboard Copy");
    case ReadStrategy::clipboardWithAXFallback:
      return QStringLiteral("Clipboard with AX Fallback");
    case ReadStrategy::axWithClipboardFallback:
      return QStringLiteral("AX with Clipboard Fallback");
  }
  // An unmatched value gives an empty name rather than a placeholder, so the caller shows a blank
  // cell.
  return {};
}

QString StrategyLabels::description(ReadStrategy strategy) {
  switch (strategy) {
    case ReadStrategy::automatic:
      return QStringLiteral("Try accessibility APIs first, then clipboard as fallback");
    case ReadStrategy::axSmartRead:
      return QStringLiteral("Use only accessibility APIs, no clipboard fallback");
    case ReadStrategy::clipboardCopy:
      return QStringLiteral("Use only clipboard-based capture (synthetic Ctrl+C)");
    case ReadStrategy::clipboardWithAXFallback:
      return QStringLiteral("Try clipboard first, then accessibility APIs as fallback");
    case ReadStrategy::axWithClipboardFallback:
      return QStringLiteral("Explicitly try AX, then forced clipboard fallback");
  }
  return {};
}

// Both enumerations have an "Automatic" entry, so the argument's type picks the overload. The text
// alone does not tell a read label from a write label.
QString StrategyLabels::name(WriteStrategy strategy) {
  switch (strategy) {
    case WriteStrategy::automatic:
      return QStringLiteral("Automatic");
    case WriteStrategy::axSmart:
      return QStringLiteral("AX Smart");
    case WriteStrategy::plainPaste:
      return QStringLiteral("Plain Paste");
    case WriteStrategy::deleteThenPaste:
      return QStringLiteral("Delete then Paste");
    case WriteStrategy::typeCharacters:
      return QStringLiteral("Type Characters");
  }
  return {};
}

// Same shape as the read descriptions: one fixed sentence per enumerator, and an empty string for
// anything outside them.
QString StrategyLabels::description(WriteStrategy strategy) {
  switch (strategy) {
    case WriteStrategy::automatic:
      return QStringLiteral("Use app's intelligent insertion method detection");
    case WriteStrategy::axSmart:
      return QStringLiteral("Use accessibility APIs for smart replacement (preserve selection, etc.)");
    case WriteStrategy::plainPaste:
      return QStringLiteral("Direct paste without deletion");
    case WriteStrategy::deleteThenPaste:
      return QStringLiteral("Delete selection first, then paste");
    case WriteStrategy::typeCharacters:
      return QStringLiteral("Type text character-by-character");
  }
  return {};
}

}  // namespace zq
