/*
 * Defines the three notification names, each the string of its identifier without the leading k.
 */
#include "app/tooltips/TooltipNotificationNames.h"

namespace zq {

const QString TooltipNotificationNames::kPracticeOverlayWillShow = QStringLiteral("PracticeOverlayWillShow");
const QString TooltipNotificationNames::kPracticeOverlayDidHide = QStringLiteral("PracticeOverlayDidHide");
const QString TooltipNotificationNames::kApplicationDidResignActive = QStringLiteral("ApplicationDidResignActive");

}  // namespace zq
