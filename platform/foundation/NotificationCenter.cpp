/*
 * Keeps observers in a shared State list guarded by its mutex. addObserver appends one and returns
 * a Token owning a Registration, whose destructor deactivates and unlists it. post copies the
 * matching observers under the list lock, then calls each handler outside that lock while holding
 * the observer's calling mutex, so removal waits for a running handler. postOnMain defers post to
 * the scheduler and skips it once the center's State is released.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

#include "platform/foundation/Scheduler.h"

namespace zq::platform {

NotificationCenter::NotificationCenter(Scheduler& scheduler) : scheduler_(scheduler) {}

// Held by a Token: deactivates and unlists its observer when the last Token copy goes away.
struct NotificationCenter::Registration {
  std::weak_ptr<State> state;
  std::shared_ptr<Observer> observer;
  ~Registration() {
    {
      // Blocks while a handler for this observer runs on another thread; because the mutex is
      // recursive, a handler can destroy its own token.
      std::lock_guard wait(observer->calling);
      observer->active = false;
    }
    // The State is held weakly, so a Token outliving its center only deactivates the observer.
    if (auto s = state.lock()) {
      std::lock_guard lock(s->mutex);
      auto& list = s->observers;
      list.erase(std::remove(list.begin(), list.end(), observer), list.end());
    }
  }
};

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Handler handler) {
  auto observer = std::make_shared<Observer>();
  observer->name = name;
  observer->handler = std::move(handler);
  {
    std::lock_guard lock(state_->mutex);
    state_->observers.push_back(observer);
  }
  auto registration = std::make_shared<Registration>();
  registration->state = state_;
  registration->observer = observer;
  return Token(std::move(registration));
}

void NotificationCenter::post(const QString& name, std::any object, QVariantMap userInfo) {
  // Targets are copied under the lock and called outside it, so handlers may add or remove
  // observers without deadlocking on the list mutex.
  std::vector<std::shared_ptr<Observer>> targets;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& observer : state_->observers) {
      if (observer->name == name) targets.push_back(observer);
    }
  }
  const Notification notification{name, std::move(object), std::move(userInfo)};
  for (const auto& observer : targets) {
    // An observer removed by an earlier handler of this same post is not called any more.
    std::lock_guard calling(observer->calling);
    if (observer->active) observer->handler(notification);
  }
}

void NotificationCenter::postOnMain(const QString& name, std::any object, QVariantMap userInfo) {
  std::weak_ptr<State> alive = state_;
  scheduler_.async([this, alive, name, object = std::move(object), userInfo = std::move(userInfo)]() mutable {
    // The State is owned by the center, and registrations hold it only weakly, so a failed lock
    // means the post is skipped.
    if (alive.lock()) post(name, std::move(object), std::move(userInfo));
  });
}

size_t NotificationCenter::observerCount(const QString& name) const {
  std::lock_guard lock(state_->mutex);
  return std::count_if(state_->observers.begin(), state_->observers.end(),
                       [&](const auto& o) { return o->name == name; });
}

}  // namespace zq::platform
