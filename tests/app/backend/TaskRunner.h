#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zq::testsupport {

// Serves the Qt event loop until predicate holds or the watchdog limit passes; answers whether it held.
inline bool pumpUntil(const std::function<bool()>& predicate,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(10'000)) {
  if (predicate()) return true;
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  tick.setInterval(2);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
    if (predicate() || clock.hasExpired(limit.count())) loop.quit();
  });
  tick.start();
  loop.exec();
  return predicate();
}

// The outcome of a coroutine started by launch(); `value` is set once it finished.
template <typename T>
struct Launched {
  std::optional<T> value;
  bool done() const { return value.has_value(); }
};

// Awaits task in a coroutine of its own, so the test can pump the loop (and move virtual time)
// while it runs.
template <typename T>
std::shared_ptr<Launched<T>> launch(QCoro::Task<T> task) {
  auto out = std::make_shared<Launched<T>>();
  // No captures: the lambda object is gone after the first suspension, its parameters are not.
  [](QCoro::Task<T> t, std::shared_ptr<Launched<T>> o) -> QCoro::Task<void> {
    o->value.emplace(co_await std::move(t));
  }(std::move(task), out);
  return out;
}

// Runs task to completion on a local event loop, with a watchdog; nothing when it did not finish.
template <typename T>
std::optional<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::milliseconds(10'000)) {
  auto launched = launch(std::move(task));
  pumpUntil([&]() { return launched->done(); }, limit);
  return std::move(launched->value);
}

}  // namespace zq::testsupport
