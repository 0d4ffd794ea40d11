/*
 * In Threaded mode the constructor starts a worker that pops closures from a deque under one mutex
 * and runs each with the lock released. In Inline mode async runs each closure at once on the
 * caller's thread. busy_ and the idle_ condition let waitUntilIdle wait until the deque is empty
 * and nothing is running. stop sets stopping_, which makes later async calls refuse their work,
 * while the worker drains what is already queued before it returns.
 */
#include "platform/foundation/SerialQueue.h"

namespace zq::platform {

SerialQueue::SerialQueue(QString label, Mode mode) : label_(std::move(label)), mode_(mode) {
  if (mode_ == Mode::Threaded) worker_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() { stop(); }

void SerialQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // A stop issued from work running on the queue cannot join its own thread, so it only marks the
  // queue as stopping.
  if (worker_.joinable() && !isCurrent()) worker_.join();
}

bool SerialQueue::isCurrent() const {
  return mode_ == Mode::Threaded && std::this_thread::get_id() == worker_.get_id();
}

bool SerialQueue::async(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (mode_ == Mode::Threaded) work_.push_back(std::move(work));
  }
  if (mode_ == Mode::Inline) {
    work();
  } else {
    wake_.notify_one();
  }
  return true;
}

void SerialQueue::sync(const std::function<void()>& work) {
  if (mode_ == Mode::Inline) {
    async(work);
    return;
  }
  // On the worker itself, queuing and waiting would never end, so the work runs in place.
  if (isCurrent()) {
    work();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;
  // The closure captures locals by reference; they stay valid because this call does not return
  // before done is set.
  const bool accepted = async([&] {
    work();
    std::lock_guard lock(doneMutex);
    done = true;
    doneSignal.notify_one();
  });
  // A refused closure never runs, so waiting for it would never end.
  if (!accepted) return;
  std::unique_lock lock(doneMutex);
  doneSignal.wait(lock, [&] { return done; });
}

void SerialQueue::waitUntilIdle() {
  if (mode_ == Mode::Inline || isCurrent()) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return work_.empty() && !busy_; });
}

void SerialQueue::run() {
  for (;;) {
    std::function<void()> next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
      // The worker exits only when stopping_ is set and the deque is empty, so work queued before
      // stop still runs.
      if (work_.empty()) return;  // stopping and drained
      next = std::move(work_.front());
      work_.pop_front();
      busy_ = true;
    }
    next();
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
      // idle_ is signalled only when nothing else is queued.
      if (work_.empty()) idle_.notify_all();
    }
  }
}

}  // namespace zq::platform
