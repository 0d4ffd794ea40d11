/*
 * Builds repeating and polling on the virtual after, now and spinFor, so each scheduler supplies
 * only those primitives.
 */
#include "platform/foundation/Scheduler.h"

namespace zq::platform {

WorkItemRef Scheduler::every(Millis interval, std::function<void()> fn) {
  auto item = std::make_shared<WorkItem>();
  // The chain re-arms itself through a shared step so cancelling the one item stops it.
  auto step = std::make_shared<std::function<void()>>();
  // The step refers to itself only weakly, so there is no cycle; each pending timer holds a strong
  // copy, and the step is freed once no timer holds it.
  std::weak_ptr<std::function<void()>> weakStep = step;
  *step = [this, item, interval, fn = std::move(fn), weakStep]() {
    if (item->isCancelled()) return;
    fn();
    // Checked again after fn, so a cancel from inside fn schedules no further run.
    if (item->isCancelled()) return;
    if (auto next = weakStep.lock()) after(interval, [next]() { (*next)(); });
  };
  after(interval, [step]() { (*step)(); });
  return item;
}

bool Scheduler::spinUntil(const std::function<bool()>& predicate, Millis timeout, Millis pollInterval) {
  if (predicate()) return true;
  const Millis deadline = now() + timeout;
  while (now() < deadline) {
    const Millis left = deadline - now();
    // The last wait is cut to what is left: a timeout of 250 with a poll of 100 waits 100, 100,
    // then 50.
    spinFor(std::min(pollInterval, left));
    if (predicate()) return true;
  }
  return predicate();
}

}  // namespace zq::platform
