#pragma once

#include <QString>
#include <optional>

namespace zq {

// The submenus a notification can name as its object; the raw values are the wire form.
enum class ActionMenuSubmenuDestination { professionalWritingStyle, traits, share, seeMore };

QString rawValue(ActionMenuSubmenuDestination destination);
// Exact, case-sensitive match of a raw value; nothing for any other string.
std::optional<ActionMenuSubmenuDestination> actionMenuSubmenuDestination(const QString& rawValue);

}  // namespace zq
