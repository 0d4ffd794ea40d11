#include "app/actionmenu/ActionMenuNotificationNames.h"

namespace zq {

const QString ActionMenuNotificationNames::kActionMenuOpenSubmenu = QStringLiteral("ActionMenuOpenSubmenu");
const QString ActionMenuNotificationNames::kActionMenuDismissAllSubmenus =
    QStringLiteral("ActionMenuDismissAllSubmenus");
const QString ActionMenuNotificationNames::kDesiredTraitsTooltipChainDidStart =
    QStringLiteral("DesiredTraitsTooltipChainDidStart");
const QString ActionMenuNotificationNames::kDesiredTraitsTooltipChainDidFinish =
    QStringLiteral("DesiredTraitsTooltipChainDidFinish");
const QString ActionMenuNotificationNames::kPracticeOverlayWillShow = QStringLiteral("PracticeOverlayWillShow");
const QString ActionMenuNotificationNames::kPracticeOverlayDidHide = QStringLiteral("PracticeOverlayDidHide");
const QString ActionMenuNotificationNames::kPracticeRestoreSelection = QStringLiteral("PracticeRestoreSelection");

}  // namespace zq
