/*
 * Defines the activity window's notification names; the feedback name is a reference to the action
 * menu's own constant, so both sides use one string.
 */
#include "app/activity/ActivityNotificationNames.h"

#include "app/actionmenu/ActionMenuNotificationNames.h"

namespace zq {

const QString ActivityNotificationNames::kActivityWindowRefresh = QStringLiteral("ActivityWindowRefresh");
const QString ActivityNotificationNames::kOpenZenquillMenu = QStringLiteral("OpenZenquillMenu");
const QString& ActivityNotificationNames::kOpenSendFeedback = ActionMenuNotificationNames::kOpenSendFeedback;

}  // namespace zq
