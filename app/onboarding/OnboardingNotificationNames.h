#pragma once

#include <QString>

namespace zq {

// Names on the default notification centre that onboarding posts. None carries an object.
struct OnboardingNotificationNames {
  static const QString kOnboardingStepDidChange;   // "OnboardingStepDidChange", {"step": int}
  static const QString kOnboardingDidClose;        // "OnboardingDidClose"
  static const QString kOnboardingStageDidChange;  // "OnboardingStageDidChange", {"stage", "exampleIndex"}
  static const QString kPressedKeysDidChange;      // "PressedKeysDidChange", {"keys": QStringList}
  static const QString kShowMouseholeEffect;       // "ShowMouseholeEffect"
};

}  // namespace zq
