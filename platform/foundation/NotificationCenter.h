#pragma once

#include <QString>
#include <QVariantMap>
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zq::platform {

class Scheduler;

struct Notification {
  QString name;
  std::any object;
  QVariantMap userInfo;
};

// Program-defined notifications by name. Observers are called synchronously by post() on the
// posting thread, or on the main thread by postOnMain().
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  // Removes its observer when destroyed (or reset); movable, not copyable.
  class Token {
   public:
    Token() = default;
    Token(Token&&) noexcept = default;
    Token& operator=(Token&&) noexcept = default;
    ~Token() = default;
    void reset() { registration_.reset(); }
    explicit operator bool() const { return registration_ != nullptr; }

   private:
    friend class NotificationCenter;
    explicit Token(std::shared_ptr<void> registration) : registration_(std::move(registration)) {}
    std::shared_ptr<void> registration_;
  };

  explicit NotificationCenter(Scheduler& scheduler);

  [[nodiscard]] Token addObserver(const QString& name, Handler handler);
  void post(const QString& name, std::any object = {}, QVariantMap userInfo = {});
  void postOnMain(const QString& name, std::any object = {}, QVariantMap userInfo = {});
  size_t observerCount(const QString& name) const;

 private:
  struct Observer {
    QString name;
    Handler handler;
    std::atomic<bool> active{true};
    // Held while the handler runs, and by the removal: once a token is gone, its handler has
    // finished and will not start again, whichever thread posted. Recursive so a handler may
    // remove itself.
    std::recursive_mutex calling;
  };
  struct State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Observer>> observers;
  };
  struct Registration;
  Scheduler& scheduler_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zq::platform
