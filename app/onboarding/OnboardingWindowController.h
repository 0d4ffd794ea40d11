#pragma once

#include <QObject>
#include <QPointer>

#include "app/onboarding/OnboardingServices.h"
#include "app/onboarding/OnboardingWindow.h"

class QWidget;

namespace zq {

// Builds the onboarding window for one run, swaps its panes on step changes, keeps the keyboard
// focus on the pane the step needs, and reports the window's closing: the usage event, the guided
// tooltip closed, and `onClosed` (the manager's finish). A closed window is never reused; the
// controller deletes it when it goes itself.
class OnboardingWindowController : public QObject {
  Q_OBJECT

 public:
  static const QString kCloseEvent;  // "onboarding_window_close_pressed"
  static const QString kHostName;    // "Zenquill"
  // The step whose right pane takes the keyboard (the practice editor).
  static constexpr int kPracticeStep = 4;

  OnboardingWindowController(const OnboardingServices& services, QWidget* leftView, QWidget* rightView, int activeStep,
                             std::function<void()> onClosed, QObject* parent = nullptr);
  ~OnboardingWindowController() override;

  OnboardingWindow* window() const { return window_; }
  int activeStep() const { return activeStep_; }
  // The manager's step change: new panes, the step, and the focus rule again.
  void replaceViews(QWidget* leftView, QWidget* rightView, int activeStep);
  void updateFirstResponder();

 Q_SIGNALS:
  void defaultActionRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void handleWindowWillClose();

  OnboardingServices services_;
  QPointer<OnboardingWindow> window_;
  int activeStep_ = 1;
  std::function<void()> onClosed_;
  bool closeHandled_ = false;
};

}  // namespace zq
