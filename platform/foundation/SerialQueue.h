#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zq::platform {

// Runs submitted work one item at a time, in submission order, on a worker thread of its own
// (Threaded) or at once on the caller's thread (Inline, for tests). Answers that must reach the
// main thread hop there through Scheduler::async.
class SerialQueue {
 public:
  enum class Mode { Threaded, Inline };

  explicit SerialQueue(QString label, Mode mode = Mode::Threaded);
  ~SerialQueue();  // stop()
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // Answers false, dropping the work, once the queue has stopped.
  bool async(std::function<void()> work);
  // Runs work on the queue and waits for it (work submitted earlier runs first); runs nothing
  // once the queue has stopped.
  void sync(const std::function<void()>& work);
  // Finishes what was submitted, then stops the worker; later work is dropped. For owners that
  // outlive what their work touches (a store kept to the end of the process, say).
  void stop();
  // Waits until everything submitted so far has run.
  void waitUntilIdle();
  const QString& label() const { return label_; }
  bool isCurrent() const;

 private:
  void run();

  QString label_;
  Mode mode_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> work_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace zq::platform
