#pragma once

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace zq::platform {

using Millis = std::chrono::milliseconds;

// A scheduled piece of work that can be cancelled before it runs. Cancelling after it ran, or
// twice, does nothing.
class WorkItem {
 public:
  void cancel() { cancelled_.store(true); }
  bool isCancelled() const { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};
using WorkItemRef = std::shared_ptr<WorkItem>;

// The main queue and its clock. Everything that waits goes through here so tests can run it on
// virtual time (ManualScheduler) while the application runs it on the Qt event loop (QtScheduler).
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs fn on the main thread on a later turn of the loop. Callable from any thread.
  virtual void async(std::function<void()> fn) = 0;
  // Runs fn on the main thread after delay, unless the returned item is cancelled first.
  virtual WorkItemRef after(Millis delay, std::function<void()> fn) = 0;
  // Runs fn every interval on the main thread until the returned item is cancelled.
  virtual WorkItemRef every(Millis interval, std::function<void()> fn);
  // Keeps serving the main loop for the given time (the clipboard owner must keep answering
  // paste requests while we wait). On virtual time this advances the clock.
  virtual void spinFor(Millis duration) = 0;
  // Monotonic time since an arbitrary origin.
  virtual Millis now() const = 0;
  // Wall-clock time for stored dates.
  virtual QDateTime wallNow() const = 0;

  // Serves the loop in steps of pollInterval until predicate holds or timeout passes; answers
  // whether the predicate held.
  bool spinUntil(const std::function<bool()>& predicate, Millis timeout, Millis pollInterval);

  // co_await scheduler.sleep(Millis(100)) inside a QCoro::Task resumes on the main thread after
  // the delay.
  struct SleepAwaiter {
    Scheduler& scheduler;
    Millis delay;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      scheduler.after(delay, [handle]() { handle.resume(); });
    }
    void await_resume() const noexcept {}
  };
  SleepAwaiter sleep(Millis delay) { return SleepAwaiter{*this, delay}; }
};

}  // namespace zq::platform
