/*
 * Queues usage events in memory and posts them one at a time through a Sender, retrying transient
 * failures. enqueue appends an entry, trimming the oldest past kMaxQueueSize, and starts drain on
 * a later main-loop turn. drain posts the first due entry, awaits the answer, and passes failures
 * to handleFailure, which re-queues the entry with back-off or drops it with a log line. flush
 * restarts drain and polls until nothing is queued or in flight, or kFlushDeadline passes.
 * httpSender builds the Sender that turns a QNetworkReply into a TelemetrySendResult.
 */
#include "app/backend/ActivityTelemetryDispatcher.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

#include "platform/foundation/LogLine.h"

namespace zq {
namespace {

using platform::Millis;

// Transport failures are logged as "error=<domain>:<code>" with Qt's NetworkError numbers.
constexpr const char* kErrorDomain = "QNetworkReply";
constexpr const char* kTimedOutMessage = "The request timed out.";
// The answer was not HTTP at all (the URL loader's "bad server response").
constexpr int kBadServerResponseCode = QNetworkReply::ProtocolFailure;

// Joins one component with exactly one slash: the paths "/x" and "/x/" both become "/x/api", and
// an empty path becomes "/api".
QUrl appendingPath(QUrl url, const QString& component) {
  QString path = url.path();
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  url.setPath(path + component);
  return url;
}

bool isTransportFailure(QNetworkReply::NetworkError error) {
  // Qt numbers network-layer and proxy failures below 200; content, protocol and server errors
  // above come with an HTTP status, which decides instead.
  return error != QNetworkReply::NoError && static_cast<int>(error) < 200;
}

// Returns nullopt for 2xx, TelemetryHTTPError for other statuses, and TelemetryTransportError
// otherwise; the offline test is asked only for time-outs and transport failures, and an empty
// test means not offline.
QCoro::Task<TelemetrySendResult> postEvent(QNetworkAccessManager* network, platform::Scheduler* scheduler, QUrl url,
                                           QByteArray body, ActivityTelemetryDispatcher::OfflineTest isOffline) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  QNetworkReply* reply = network->post(request, body);
  // Shared with the deadline callback so the code below can tell its own abort, reported as
  // TimeoutError, from other cancellations.
  auto timedOut = std::make_shared<bool>(false);
  QPointer<QNetworkReply> guarded = reply;
  platform::WorkItemRef deadline =
      scheduler->after(ActivityTelemetryDispatcher::kRequestTimeout, [guarded, timedOut]() {
        if (guarded && guarded->isRunning()) {
          *timedOut = true;
          guarded->abort();
        }
      });
  co_await reply;
  deadline->cancel();
  if (!guarded) co_return TelemetryTransportError{kErrorDomain, QNetworkReply::OperationCanceledError, false};
  reply->deleteLater();

  // Checked before reply->error(), because the abort leaves OperationCanceledError there, which
  // would otherwise pass as an ordinary transport failure.
  if (*timedOut) {
    co_return TelemetryTransportError{kErrorDomain, QNetworkReply::TimeoutError,
                                      isOffline && isOffline(QNetworkReply::TimeoutError, kTimedOutMessage)};
  }
  const QNetworkReply::NetworkError error = reply->error();
  if (isTransportFailure(error)) {
    co_return TelemetryTransportError{kErrorDomain, static_cast<int>(error),
                                      isOffline && isOffline(error, reply->errorString())};
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) co_return TelemetryTransportError{kErrorDomain, kBadServerResponseCode, false};
  const int code = status.toInt();
  if (code >= 200 && code <= 299) co_return std::nullopt;
  co_return TelemetryHTTPError{code};
}

}  // namespace

ActivityTelemetryDispatcher::ActivityTelemetryDispatcher(platform::Scheduler& scheduler, Sender sender,
                                                         OfflineFlagSetter setOfflineFlag, JitterSource jitter)
    : scheduler_(scheduler),
      sender_(std::move(sender)),
      setOfflineFlag_(std::move(setOfflineFlag)),
      jitter_(std::move(jitter)) {}

// Coroutines and queued tasks hold alive_ only weakly, so once this object is gone their lock()
// yields null and they return without touching members.
ActivityTelemetryDispatcher::~ActivityTelemetryDispatcher() { *alive_ = false; }

ActivityTelemetryDispatcher::JitterSource ActivityTelemetryDispatcher::defaultJitter() {
  return []() { return QRandomGenerator::global()->bounded(kMaxJitterSeconds); };
}

ActivityTelemetryDispatcher::Sender ActivityTelemetryDispatcher::httpSender(QNetworkAccessManager& network,
                                                                            platform::Scheduler& scheduler,
                                                                            std::function<QUrl()> baseUrl,
                                                                            OfflineTest isOffline) {
  QNetworkAccessManager* networkPtr = &network;
  platform::Scheduler* schedulerPtr = &scheduler;
  return [networkPtr, schedulerPtr, baseUrl = std::move(baseUrl),
          isOffline = std::move(isOffline)](const ActivityEventDTO& payload) {
    // The base is read afresh for every post, so a change of environment applies at once.
    const QUrl url = appendingPath(appendingPath(baseUrl(), QStringLiteral("api")), QStringLiteral("activity"));
    return postEvent(networkPtr, schedulerPtr, url, QJsonDocument(payload.toJson()).toJson(QJsonDocument::Compact),
                     isOffline);
  };
}

void ActivityTelemetryDispatcher::enqueue(ActivityEventDTO payload) {
  // A new entry has no attempts and is due at once. Trimming pops the front, the oldest entry, so
  // the 2001st push drops the first one queued.
  queue_.push_back(QueuedActivityEvent{std::move(payload), 0, scheduler_.now()});
  while (static_cast<int64_t>(queue_.size()) > kMaxQueueSize) queue_.pop_front();
  std::weak_ptr<bool> alive = alive_;
  // If a drain is already running, this one returns at once and the running loop finds the new
  // entry on its next pass.
  scheduler_.async([this, alive]() {
    if (alive.lock()) drain();
  });
}

QCoro::Task<void> ActivityTelemetryDispatcher::drain() {
  if (isDraining_) co_return;
  isDraining_ = true;
  std::weak_ptr<bool> alive = alive_;
  while (!queue_.empty()) {
    const Millis now = scheduler_.now();
    // Takes the first due entry in queue order, not the earliest due one.
    auto due = std::find_if(queue_.begin(), queue_.end(),
                            [now](const QueuedActivityEvent& e) { return e.nextAttemptAt <= now; });
    if (due != queue_.end()) {
      // The entry leaves the queue before the await, so trimming cannot drop it mid-post;
      // postInFlight_ keeps it visible to flush.
      QueuedActivityEvent entry = std::move(*due);
      queue_.erase(due);
      Sender sender = sender_;
      postInFlight_ = true;
      const TelemetrySendResult result = co_await sender(entry.payload);
      if (!alive.lock()) co_return;
      postInFlight_ = false;
      if (!result) {
        reportOffline(false);
      } else {
        handleFailure(std::move(entry), *result);
      }
      continue;
    }
    const auto earliest = std::min_element(
        queue_.begin(), queue_.end(),
        [](const QueuedActivityEvent& a, const QueuedActivityEvent& b) { return a.nextAttemptAt < b.nextAttemptAt; });
    // E.g. an entry due at 10500 ms seen at 10000 ms gives a 500 ms sleep; one due 4 s later is
    // rechecked after 1500 ms.
    const Millis wait = earliest->nextAttemptAt - now;
    if (wait > Millis(0)) {
      co_await scheduler_.sleep(std::min(wait, kMaxIdleSleep));
      if (!alive.lock()) co_return;
    }
  }
  isDraining_ = false;
}

QCoro::Task<void> ActivityTelemetryDispatcher::flush() {
  // An event already taken off the queue is not delivered until its post has an answer, so the
  // flush waits for that too (within the same deadline) rather than abandoning it.
  const auto hasPendingWork = [this]() { return !queue_.empty() || postInFlight_; };
  if (!hasPendingWork()) co_return;
  std::weak_ptr<bool> alive = alive_;
  const Millis deadline = scheduler_.now() + kFlushDeadline;
  while (hasPendingWork()) {
    // The drain is started, not awaited: its retries can take minutes, and quitting must not.
    if (!isDraining_ && !queue_.empty()) drain();
    const Millis now = scheduler_.now();
    if (!hasPendingWork() || now >= deadline) break;
    // Sleeps in 50 ms steps; the last is cut to end at the deadline, e.g. 20 ms when 20 ms remain.
    co_await scheduler_.sleep(std::min(kFlushPollInterval, deadline - now));
    if (!alive.lock()) co_return;
  }
  // A drain that is sleeping then finds the queue empty and stops, but a post already in flight
  // still completes and may re-queue its entry.
  if (!queue_.empty()) {
    printLine(QStringLiteral("[ZQ-Mac][Telemetry] Dropping queued events at quit count=%1").arg(queue_.size()));
    queue_.clear();
  }
}

// Only transport errors, 429 and 5xx are retried; a 400 or 404 drops the event at once.
// attemptCount counts scheduled retries, so an event gets at most 5 posts.
void ActivityTelemetryDispatcher::handleFailure(QueuedActivityEvent entry, const TelemetrySendError& error) {
  const auto* http = std::get_if<TelemetryHTTPError>(&error);
  const auto* transport = std::get_if<TelemetryTransportError>(&error);
  const bool retryable = transport != nullptr || http->statusCode == 429 || http->statusCode >= 500;
  if (retryable && entry.attemptCount < kMaxAttempts) {
    // Back-off is 1, 2, 4 and 8 s for attempt counts 0 to 3, so the 30 s cap is never reached.
    // With attempt count 2 and jitter 0.1 the entry is due 4100 ms later.
    const double backoff = std::min(std::pow(2.0, static_cast<double>(entry.attemptCount)), kMaxBackoffSeconds);
    const double jitter = std::clamp(jitter_ ? jitter_() : 0.0, 0.0, kMaxJitterSeconds);
    entry.attemptCount += 1;
    entry.nextAttemptAt = scheduler_.now() + Millis(std::llround((backoff + jitter) * 1000.0));
    queue_.push_back(std::move(entry));
    // Events queued during the post may have filled the queue; the cap holds for retries too.
    while (static_cast<int64_t>(queue_.size()) > kMaxQueueSize) queue_.pop_front();
    return;
  }
  // The printed count includes the first post: exhausted retries read 5, and a 400 on the first
  // post reads 1.
  QString line = QStringLiteral("[ZQ-Mac][Telemetry] Dropping event after %1 attempts event=%2 eventId=%3")
                     .arg(entry.attemptCount + 1)
                     .arg(entry.payload.event, entry.payload.eventId);
  if (http != nullptr) {
    line += QStringLiteral(" status=%1").arg(http->statusCode);
  } else {
    line += QStringLiteral(" error=%1:%2").arg(transport->domain).arg(transport->code);
  }
  printLine(line);
  if (transport != nullptr && transport->isOffline) reportOffline(true);
}

void ActivityTelemetryDispatcher::reportOffline(bool offline) {
  // The setter is copied into the task, so it still runs on the later turn if the dispatcher has
  // been destroyed by then.
  if (!setOfflineFlag_) return;
  scheduler_.async([setter = setOfflineFlag_, offline]() { setter(offline); });
}

}  // namespace zq
