#include "app/settings/SettingsWindowPresenter.h"

#include <QEvent>

namespace zq {

SettingsWindowPresenter::SettingsWindowPresenter(QWidget& window, platform::ActivationPolicy& activationPolicy,
                                                 platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent), window_(&window), activationPolicy_(activationPolicy), scheduler_(scheduler) {
  window.installEventFilter(this);
}

void SettingsWindowPresenter::show() {
  if (!window_) return;
  // A second show while open must not take our own regular policy for the one to restore.
  if (!previousActivationPolicy_) previousActivationPolicy_ = activationPolicy_.activationPolicy();
  activationPolicy_.setActivationPolicy(platform::ActivationPolicy::Policy::regular);
  window_->show();
  window_->raise();
  window_->activateWindow();
  QPointer<QWidget> window = window_;
  scheduler_.after(kSecondActivationDelay, [window]() {
    if (window && window->isVisible()) window->activateWindow();
  });
}

bool SettingsWindowPresenter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close) {
    // Closing only hides: the window and what it shows are kept for the next show.
    event->ignore();
    window_->hide();
    windowWillClose();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void SettingsWindowPresenter::windowWillClose() {
  if (!previousActivationPolicy_) return;
  activationPolicy_.setActivationPolicy(*previousActivationPolicy_);
  previousActivationPolicy_.reset();
}

}  // namespace zq
