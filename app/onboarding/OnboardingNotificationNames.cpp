/*
 * Defines the names onboarding posts on the notification centre. Each value spells its member's
 * name without the leading k, so a name seen at an observer maps straight back to its constant.
 */
#include "app/onboarding/OnboardingNotificationNames.h"

namespace zq {

const QString OnboardingNotificationNames::kOnboardingStepDidChange = QStringLiteral("OnboardingStepDidChange");
const QString OnboardingNotificationNames::kOnboardingDidClose = QStringLiteral("OnboardingDidClose");
const QString OnboardingNotificationNames::kOnboardingStageDidChange = QStringLiteral("OnboardingStageDidChange");
const QString OnboardingNotificationNames::kPressedKeysDidChange = QStringLiteral("PressedKeysDidChange");
const QString OnboardingNotificationNames::kShowMouseholeEffect = QStringLiteral("ShowMouseholeEffect");

}  // namespace zq
