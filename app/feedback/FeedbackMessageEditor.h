#pragma once

class QWidget;

namespace zq {

namespace platform {
class Scheduler;
class NotificationCenter;
}  // namespace platform
class OnboardingPracticeTextView;

// The feedback form's message editor: the practice text view of onboarding, in the desktop's text
// colour, without a background of its own (the form paints the rounded field behind it). The one
// place that decides which editor the form uses.
OnboardingPracticeTextView* makeFeedbackMessageEditor(platform::Scheduler& scheduler,
                                                      platform::NotificationCenter& notifications, QWidget* parent);

}  // namespace zq
