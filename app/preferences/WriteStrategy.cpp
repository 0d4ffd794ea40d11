/*
 * Maps each WriteStrategy to the snake_case string it is stored as and back, the reverse lookup
 * trying every strategy in allWriteStrategies order.
 */
#include "app/preferences/WriteStrategy.h"

namespace zq {

const std::array<WriteStrategy, 5>& allWriteStrategies() {
  // The reverse lookup reads only this array, so a strategy left out of it could never be read
  // back.
  static const std::array<WriteStrategy, 5> all = {WriteStrategy::automatic, WriteStrategy::axSmart,
                                                   WriteStrategy::plainPaste, WriteStrategy::deleteThenPaste,
                                                   WriteStrategy::typeCharacters};
  return all;
}

QString persistedString(WriteStrategy strategy) {
  switch (strategy) {
    case WriteStrategy::automatic:
      return QStringLiteral("automatic");
    case WriteStrategy::axSmart:
      return QStringLiteral("ax_smart");
    case WriteStrategy::plainPaste:
      return QStringLiteral("plain_paste");
    case WriteStrategy::deleteThenPaste:
      return QStringLiteral("delete_then_paste");
    case WriteStrategy::typeCharacters:
      return QStringLiteral("type_characters");
  }
  // Reached only for a value outside the enum.
  return {};
}

std::optional<WriteStrategy> writeStrategyFromString(const QString& persisted) {
  for (WriteStrategy s : allWriteStrategies()) {
    if (persistedString(s) == persisted) return s;
  }
  return std::nullopt;
}

}  // namespace zq
