#include "app/feedback/FeedbackMessageEditor.h"

#include "app/onboarding/OnboardingPracticeTextView.h"

namespace zq {

OnboardingPracticeTextView* makeFeedbackMessageEditor(platform::Scheduler& scheduler,
                                                      platform::NotificationCenter& notifications, QWidget* parent) {
  auto* editor = new OnboardingPracticeTextView(scheduler, notifications, parent);
  editor->setObjectName(QStringLiteral("feedbackMessage"));
  editor->setAccessibleName(QStringLiteral("Feedback message"));
  // Tab leaves the form's only text field rather than typing a tab into feedback.
  editor->setTabChangesFocus(true);
  return editor;
}

}  // namespace zq
