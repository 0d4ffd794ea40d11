#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "platform/desktop/ActivationPolicy.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// How both settings windows come and go: showing one makes the application regular and brings
// the window to the front (once more a moment later, after the window manager has mapped it);
// closing hides the window, which is kept for the run, and puts back the policy that was in
// force before the first show since the last close. Main thread only.
class SettingsWindowPresenter : public QObject {
  Q_OBJECT

 public:
  static constexpr platform::Millis kSecondActivationDelay{100};

  SettingsWindowPresenter(QWidget& window, platform::ActivationPolicy& activationPolicy, platform::Scheduler& scheduler,
                          QObject* parent = nullptr);

  void show();
  const std::optional<platform::ActivationPolicy::Policy>& previousActivationPolicy() const {
    return previousActivationPolicy_;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void windowWillClose();

  QPointer<QWidget> window_;
  platform::ActivationPolicy& activationPolicy_;
  platform::Scheduler& scheduler_;
  std::optional<platform::ActivationPolicy::Policy> previousActivationPolicy_;
};

}  // namespace zq
