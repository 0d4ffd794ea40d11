/*
 * Turns the raw step, the permission and the walkthrough progress into the state of the navigation
 * buttons. The shown step is the raw step held to the step count. Each blocking rule looks only at
 * its own step. of() combines the two rules into Back and Continue enablement, the hint and the
 * target of the Return key.
 */
#include "app/onboarding/OnboardingGate.h"

#include <algorithm>

namespace zq {

namespace {

constexpr int kPermissionStep = 2;
constexpr int kCheckStep = 3;
constexpr int kPracticeStep = 4;
// The set-up check is done at its last stage; the practice when its last example reaches the
// applied stage.
constexpr int kCheckDoneStage = 4;
constexpr int kLastExampleIndex = 2;
constexpr int kAppliedStage = 3;

}  // namespace

const QString OnboardingGate::kPermissionHint = QStringLiteral("Enable Accessibility to continue.");
const QString OnboardingGate::kWalkthroughHint = QStringLiteral("Complete the walkthrough to continue.");

int OnboardingGate::displayedStep(int rawStep, int stepCount) { return std::min(stepCount, rawStep); }

bool OnboardingGate::isBlockedByPermission(int displayedStep, bool hasPermission) {
  return displayedStep == kPermissionStep && !hasPermission;
}

bool OnboardingGate::isBlockedByWalkthrough(int displayedStep, int stage, int exampleIndex) {
  // On step three, stages 0 to 3 block; stage 4 frees Continue.
  if (displayedStep == kCheckStep) return stage < kCheckDoneStage;
  if (displayedStep == kPracticeStep) {
    // Example indices 0 and 1 always block, and index 2 blocks until its stage reaches 3: index 2
    // at stage 2 blocks, index 2 at stage 3 does not.
    return exampleIndex < kLastExampleIndex || (exampleIndex == kLastExampleIndex && stage < kAppliedStage);
  }
  return false;
}

OnboardingGate OnboardingGate::of(int rawStep, int stepCount, bool hasPermission, int stage, int exampleIndex) {
  const int shown = displayedStep(rawStep, stepCount);
  const bool permission = isBlockedByPermission(shown, hasPermission);
  const bool walkthrough = isBlockedByWalkthrough(shown, stage, exampleIndex);
  OnboardingGate gate;
  // Back reads the raw step, so any step from 2 up may go back, even one past the count.
  gate.backEnabled = rawStep >= 2;
  // The last shown step never enables Continue: with a count of 5, raw steps 5 and 7 both show
  // step 5 and leave it disabled.
  gate.continueEnabled = !permission && !walkthrough && shown != stepCount;
  gate.continueProminent = gate.continueEnabled;
  gate.continueHint = permission ? kPermissionHint : walkthrough ? kWalkthroughHint : QString();
  // Return opens the settings only while the permission blocks; a walkthrough block leaves Return
  // doing nothing.
  gate.returnKey = gate.continueEnabled ? ReturnKey::continueButton
                   : permission         ? ReturnKey::openSettings
                                        : ReturnKey::nothing;
  return gate;
}

}  // namespace zq
