/*
 * Defines the default application name the trait state starts with.
 */
#include "app/actionmenu/submenus/SubmenuTraitState.h"

namespace zq {

const QString SubmenuTraitState::kCurrentApplicationName = QStringLiteral("Current Application");

}  // namespace zq
