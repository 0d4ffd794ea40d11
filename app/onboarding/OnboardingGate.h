#pragma once

#include <QString>

namespace zq {

// When Back and Continue may be pressed and how they look, from the step shown and the progress
// the step panels report. Step two needs the accessibility permission, step three the finished
// set-up check, step four the third practice example applied; step five ends through its tiles.
struct OnboardingGate {
  enum class ReturnKey { continueButton, openSettings, nothing };

  static const QString kPermissionHint;   // "Enable Accessibility to continue."
  static const QString kWalkthroughHint;  // "Complete the walkthrough to continue."

  // The step whose content shows: the raw step held to the last step.
  static int displayedStep(int rawStep, int stepCount);
  static bool isBlockedByPermission(int displayedStep, bool hasPermission);
  static bool isBlockedByWalkthrough(int displayedStep, int stage, int exampleIndex);

  bool backEnabled = false;
  bool continueEnabled = false;
  bool continueProminent = false;  // prominent and the default action, else subtle
  QString continueHint;
  ReturnKey returnKey = ReturnKey::nothing;

  static OnboardingGate of(int rawStep, int stepCount, bool hasPermission, int stage, int exampleIndex);
};

}  // namespace zq
