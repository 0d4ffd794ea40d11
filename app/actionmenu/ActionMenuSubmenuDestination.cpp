/*
 * Converts submenu destinations to and from their wire strings using one shared table, so both
 * directions always agree; adding a destination means adding one row.
 */
#include "app/actionmenu/ActionMenuSubmenuDestination.h"

#include <array>
#include <utility>

namespace zq {

namespace {

const std::array<std::pair<ActionMenuSubmenuDestination, const char*>, 4>& rawValues() {
  static const std::array<std::pair<ActionMenuSubmenuDestination, const char*>, 4> values{{
      {ActionMenuSubmenuDestination::professionalWritingStyle, "professionalWritingStyle"},
      {ActionMenuSubmenuDestination::traits, "traits"},
      {ActionMenuSubmenuDestination::share, "share"},
      {ActionMenuSubmenuDestination::seeMore, "seeMore"},
  }};
  return values;
}

}  // namespace

QString rawValue(ActionMenuSubmenuDestination destination) {
  for (const auto& [value, raw] : rawValues()) {
    if (value == destination) return QString::fromLatin1(raw);
  }
  // Only reached for a value outside the table, which gives an empty string.
  return {};
}

std::optional<ActionMenuSubmenuDestination> actionMenuSubmenuDestination(const QString& raw) {
  for (const auto& [value, text] : rawValues()) {
    // Case-sensitive Latin-1 comparison: "Share" or " share" yields nothing.
    if (raw == QLatin1String(text)) return value;
  }
  return std::nullopt;
}

}  // namespace zq
