#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zq {

// The two actions a global hot key can start. Declaration order is the order bindings are
// repaired in; the raw values are the stored form.
enum class ActionType { nextRewrite, instantRewrite };

inline constexpr std::array<ActionType, 2> kAllActionTypes{ActionType::nextRewrite, ActionType::instantRewrite};

QString rawValue(ActionType action);
// Exact, case-sensitive match; nothing for any other string.
std::optional<ActionType> actionType(const QString& rawValue);
// "Polish Selected Text" or "Fast Polish".
QString displayName(ActionType action);

}  // namespace zq
