/*
 * Runs scheduled callbacks only when the test moves virtual time: entries are keyed by due time
 * and a rising sequence number, advance() pops the due ones in that order, and wall-clock time is
 * derived from the virtual clock.
 */
#include "platform/testing/ManualScheduler.h"

namespace zq::platform::testing {

ManualScheduler::ManualScheduler(QDateTime wallStart) : wallStart_(std::move(wallStart)) {}

void ManualScheduler::async(std::function<void()> fn) { after(Millis(0), std::move(fn)); }

WorkItemRef ManualScheduler::after(Millis delay, std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  auto item = std::make_shared<WorkItem>();
  // Negative delays clamp to now; the sequence number keeps work due at the same instant in
  // scheduling order.
  queue_.emplace(std::make_pair(now_ + std::max(delay, Millis(0)), sequence_++), Entry{item, std::move(fn)});
  return item;
}

Millis ManualScheduler::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

QDateTime ManualScheduler::wallNow() const {
  std::lock_guard lock(mutex_);
  return wallStart_.addMSecs(now_.count());
}

void ManualScheduler::setWallNow(const QDateTime& wall) {
  std::lock_guard lock(mutex_);
  // Stored as an offset from virtual zero so that wallNow() answers `wall` at once: at now 5000
  // ms, wallStart becomes wall minus 5 s.
  wallStart_ = wall.addMSecs(-now_.count());
}

void ManualScheduler::advance(Millis duration) {
  Millis target;
  {
    std::lock_guard lock(mutex_);
    target = now_ + duration;
  }
  for (;;) {
    Entry entry;
    {
      std::lock_guard lock(mutex_);
      auto it = queue_.begin();
      if (it == queue_.end() || it->first.first > target) break;
      // Each item runs at its own due time and outside the lock, so it can schedule more: at now
      // 100, advance(50) runs an item due at 120, then one that item adds for 130, and ends at
      // 150.
      now_ = std::max(now_, it->first.first);
      entry = std::move(it->second);
      queue_.erase(it);
    }
    if (!entry.item->isCancelled()) entry.fn();
  }
  std::lock_guard lock(mutex_);
  now_ = std::max(now_, target);
}

void ManualScheduler::runUntilIdle(Millis limit) {
  const Millis end = now() + limit;
  while (pendingCount() > 0 && now() < end) {
    Millis next;
    {
      std::lock_guard lock(mutex_);
      next = queue_.begin()->first.first;
    }
    // Jumps straight to the next due time, capped at the limit.
    advance(std::max(Millis(0), std::min(next, end) - now()));
  }
}

size_t ManualScheduler::pendingCount() const {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const auto& [key, entry] : queue_) {
    if (!entry.item->isCancelled()) ++count;
  }
  return count;
}

}  // namespace zq::platform::testing
