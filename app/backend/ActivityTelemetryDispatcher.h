#pragma once

#include <QCoroTask>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "app/backend/BackendWireTypes.h"
#include "platform/foundation/Scheduler.h"

class QNetworkAccessManager;

namespace zq {

// An HTTP answer outside 200-299 to an event post.
struct TelemetryHTTPError {
  int64_t statusCode = 0;
};

// A post that got no HTTP answer: no network, time-out, refused connection, a non-HTTP answer.
struct TelemetryTransportError {
  QString domain;
  int code = 0;
  bool isOffline = false;  // the machine has no network (as the backend client's offline test says)
};

using TelemetrySendError = std::variant<TelemetryHTTPError, TelemetryTransportError>;
// Empty on success.
using TelemetrySendResult = std::optional<TelemetrySendError>;

// One entry of the dispatcher's queue.
struct QueuedActivityEvent {
  ActivityEventDTO payload;
  int64_t attemptCount = 0;           // retries scheduled so far
  platform::Millis nextAttemptAt{0};  // scheduler time before which the entry is not sent
};

// Delivers usage events to the backend one at a time, best effort: an in-memory queue (never
// written to disk), retries of transient failures with capped exponential back-off and jitter,
// and a bounded flush at quit. Everything runs on the main thread; its waits are Scheduler sleeps.
class ActivityTelemetryDispatcher {
 public:
  static constexpr int64_t kMaxQueueSize = 2000;
  static constexpr int64_t kMaxAttempts = 4;  // retries after the first send
  static constexpr platform::Millis kRequestTimeout{8000};
  static constexpr double kMaxBackoffSeconds = 30.0;
  static constexpr double kMaxJitterSeconds = 0.35;
  // The drain loop never sleeps longer, so an event queued meanwhile waits at most this long.
  static constexpr platform::Millis kMaxIdleSleep{1500};
  static constexpr platform::Millis kFlushDeadline{3000};
  static constexpr platform::Millis kFlushPollInterval{50};

  // Posts one payload; must not throw.
  using Sender = std::function<QCoro::Task<TelemetrySendResult>(const ActivityEventDTO&)>;
  // Seconds drawn uniformly from [0, kMaxJitterSeconds).
  using JitterSource = std::function<double()>;
  // Sets the network monitor's recent-offline flag; called on the main thread.
  using OfflineFlagSetter = std::function<void(bool)>;

  ActivityTelemetryDispatcher(platform::Scheduler& scheduler, Sender sender, OfflineFlagSetter setOfflineFlag,
                              JitterSource jitter = defaultJitter());
  ~ActivityTelemetryDispatcher();
  ActivityTelemetryDispatcher(const ActivityTelemetryDispatcher&) = delete;
  ActivityTelemetryDispatcher& operator=(const ActivityTelemetryDispatcher&) = delete;

  // Appends the payload (dropping the oldest entry beyond kMaxQueueSize) and starts a drain on a
  // later turn of the main loop.
  void enqueue(ActivityEventDTO payload);
  // Posts due entries until the queue is empty; returns at once when a drain already runs.
  QCoro::Task<void> drain();
  // The quit flush: returns at once with an empty queue, otherwise drains for at most
  // kFlushDeadline and then drops what is left with one log line.
  QCoro::Task<void> flush();

  size_t queuedCount() const { return queue_.size(); }
  bool isDraining() const { return isDraining_; }

  static JitterSource defaultJitter();

  // Whether a post that got no answer failed for lack of network (the code and text of Qt's error).
  using OfflineTest = std::function<bool(QNetworkReply::NetworkError, const QString&)>;

  // The post itself: POST <baseUrl()>/api/activity, JSON body, kRequestTimeout on the
  // scheduler; isOffline classifies the failures that got no answer.
  static Sender httpSender(QNetworkAccessManager& network, platform::Scheduler& scheduler,
                           std::function<QUrl()> baseUrl, OfflineTest isOffline);

 private:
  void handleFailure(QueuedActivityEvent entry, const TelemetrySendError& error);
  void reportOffline(bool offline);

  platform::Scheduler& scheduler_;
  Sender sender_;
  OfflineFlagSetter setOfflineFlag_;
  JitterSource jitter_;
  std::deque<QueuedActivityEvent> queue_;
  bool isDraining_ = false;
  bool postInFlight_ = false;  // a post has left the queue and awaits its answer
  // Checked after every suspension: the coroutines may outlive the dispatcher.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zq
