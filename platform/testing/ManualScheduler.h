#pragma once

#include <QDateTime>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/foundation/Scheduler.h"

namespace zq::platform::testing {

// A Scheduler on virtual time. Nothing runs until the test calls advance() or runPending();
// work due at the same instant runs in the order it was scheduled.
class ManualScheduler final : public Scheduler {
 public:
  explicit ManualScheduler(QDateTime wallStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));

  void async(std::function<void()> fn) override;
  WorkItemRef after(Millis delay, std::function<void()> fn) override;
  void spinFor(Millis duration) override { advance(duration); }
  Millis now() const override;
  QDateTime wallNow() const override;

  // Moves virtual time forward, running everything that falls due on the way (including work
  // scheduled by that work), each at its own instant.
  void advance(Millis duration);
  // Runs what is due now without moving time.
  void runPending() { advance(Millis(0)); }
  // Advances in small steps until nothing is scheduled or the limit passes.
  void runUntilIdle(Millis limit = Millis(3'600'000));
  size_t pendingCount() const;
  void setWallNow(const QDateTime& wall);

 private:
  struct Entry {
    WorkItemRef item;
    std::function<void()> fn;
  };
  mutable std::recursive_mutex mutex_;
  std::multimap<std::pair<Millis, uint64_t>, Entry> queue_;
  Millis now_{0};
  uint64_t sequence_ = 0;
  QDateTime wallStart_;
};

}  // namespace zq::platform::testing
