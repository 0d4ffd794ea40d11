/*
 * Maps hot-key actions to their stored raw strings and display names. Parsing runs every action in
 * kAllActionTypes through rawValue, so the switch and that array must list the same actions.
 */
#include "app/actionmenu/ActionType.h"

namespace zq {

QString rawValue(ActionType action) {
  switch (action) {
    case ActionType::nextRewrite:
      return QStringLiteral("nextRewrite");
    case ActionType::instantRewrite:
      return QStringLiteral("instantRewrite");
  }
  return {};
}

std::optional<ActionType> actionType(const QString& raw) {
  for (ActionType action : kAllActionTypes) {
    // e.g. "instantRewrite" matches the second entry; "InstantRewrite" matches none.
    if (rawValue(action) == raw) return action;
  }
  return std::nullopt;
}

QString displayName(ActionType action) {
  switch (action) {
    case ActionType::nextRewrite:
      return QStringLiteral("Polish Selected Text");
    case ActionType::instantRewrite:
      return QStringLiteral("Fast Polish");
  }
  return {};
}

}  // namespace zq
