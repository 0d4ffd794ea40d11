/*
 * Defines the notification names the action layer posts and observes. Most are fresh literals, but
 * the practice-overlay pair are references bound to the tooltip module's strings, so posting
 * either name through this struct or through TooltipNotificationNames reaches the same observers.
 */
#include "app/actionmenu/ActionMenuNotificationNames.h"

#include "app/tooltips/TooltipNotificationNames.h"

namespace zq {

const QString ActionMenuNotificationNames::kActionMenuOpenSubmenu = QStringLiteral("ActionMenuOpenSubmenu");
const QString ActionMenuNotificationNames::kActionMenuDismissAllSubmenus =
    QStringLiteral("ActionMenuDismissAllSubmenus");
const QString ActionMenuNotificationNames::kDesiredTraitsTooltipChainDidStart =
    QStringLiteral("DesiredTraitsTooltipChainDidStart");
const QString ActionMenuNotificationNames::kDesiredTraitsTooltipChainDidFinish =
    QStringLiteral("DesiredTraitsTooltipChainDidFinish");
// A reference, not a copy, so this name and the tooltip one stay a single string.
const QString& ActionMenuNotificationNames::kPracticeOverlayWillShow =
    TooltipNotificationNames::kPracticeOverlayWillShow;
const QString& ActionMenuNotificationNames::kPracticeOverlayDidHide = TooltipNotificationNames::kPracticeOverlayDidHide;
const QString ActionMenuNotificationNames::kOpenSendFeedback = QStringLiteral("OpenSendFeedback");
const QString ActionMenuNotificationNames::kPracticeRestoreSelection = QStringLiteral("PracticeRestoreSelection");

}  // namespace zq
