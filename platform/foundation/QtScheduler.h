#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "platform/foundation/Scheduler.h"

namespace zq::platform {

// The Scheduler on the Qt event loop of the main thread. Create it on the main thread.
class QtScheduler final : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;

  void async(std::function<void()> fn) override;
  WorkItemRef after(Millis delay, std::function<void()> fn) override;
  void spinFor(Millis duration) override;
  Millis now() const override;
  QDateTime wallNow() const override;

 private:
  QObject* context_;  // lives on the main thread; timers and queued calls are bound to it
  QElapsedTimer clock_;
};

}  // namespace zq::platform
