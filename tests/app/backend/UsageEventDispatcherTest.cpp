/*
 * Tests ActivityTelemetryDispatcher on a manual scheduler, with its real HTTP sender posting to a
 * loopback server whose answers follow a script of statuses. Each send is wrapped by countedSend,
 * so inFlight shows when a post awaits its answer; settle() waits for that answer in real time,
 * and advanceUntilPosts() alternates small virtual steps with settling to measure retry timing.
 * Offline reports collect in offlineFlags, and a fixed jitter makes back-off gaps exact. Flush
 * tests start flush() through runFlush and watch its done flag.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTest>

#include "app/backend/ActivityTelemetryDispatcher.h"
#include "platform/testing/ManualScheduler.h"
#include "tests/support/LocalHttpServer.h"

namespace zq {
namespace {

using platform::Millis;
using platform::testing::ManualScheduler;

// Scripted "status" for a post that never gets an answer.
constexpr int kHang = testsupport::LocalHttpServer::kNoAnswer;

// The activity endpoint on an ephemeral loopback port. Answers follow a script of statuses, then
// the fallback status; every post is recorded with its event name.
class ActivityServer {
 public:
  // With an empty script every post is answered with 200.
  ActivityServer() { server_.script({}, 200); }
  QUrl baseUrl() const { return QUrl(QString::fromStdString(server_.origin())); }
  void script(std::initializer_list<int> statuses, int fallback = 200) { server_.script(statuses, fallback); }
  // Event names in posting order, read from the "event" member of each JSON body.
  QStringList events() const {
    QStringList events;
    for (const auto& post : posts()) {
      const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(post.body)).object();
      events.push_back(body.value(QStringLiteral("event")).toString());
    }
    return events;
  }
  QStringList contentTypes() const {
    QStringList types;
    for (const auto& post : posts()) {
      const auto type = post.headers.find("Content-Type");
      types.push_back(type == post.headers.end() ? QString() : QString::fromStdString(type->second));
    }
    return types;
  }

 private:
  // Only POSTs to /api/activity count; other requests are left out.
  std::vector<testsupport::LocalHttpServer::Seen> posts() const {
    std::vector<testsupport::LocalHttpServer::Seen> posts;
    for (auto& seen : server_.requests()) {
      if (seen.method == "POST" && seen.path == "/api/activity") posts.push_back(std::move(seen));
    }
    return posts;
  }

  testsupport::LocalHttpServer server_;
};

// inFlight is raised before the post and lowered after its answer, so it is nonzero exactly while
// a post is outstanding; settle() and advanceUntilPosts() rely on this.
QCoro::Task<TelemetrySendResult> countedSend(ActivityTelemetryDispatcher::Sender inner, std::shared_ptr<int> inFlight,
                                             ActivityEventDTO payload) {
  ++*inFlight;
  TelemetrySendResult result = co_await inner(payload);
  --*inFlight;
  co_return result;
}

// Tests read *done right after calling this, which works when flush() completes before its first
// suspension, as with an empty queue.
QCoro::Task<void> runFlush(ActivityTelemetryDispatcher* dispatcher, std::shared_ptr<bool> done) {
  co_await dispatcher->flush();
  *done = true;
}

ActivityEventDTO event(const QString& name, const QString& id) {
  ActivityEventDTO dto;
  dto.eventId = id;
  dto.event = name;
  dto.queuedAt = QStringLiteral("2026-01-01T00:00:00Z");
  return dto;
}

class UsageEventDispatcherTest : public ::testing::Test {
 protected:
  // With this jitter the expected retry gaps are 1100, 2100, 4100 and 8100 ms.
  static constexpr double kJitter = 0.1;

  UsageEventDispatcherTest() {
    network.setProxy(QNetworkProxy::NoProxy);
    makeDispatcher(server.baseUrl());
  }

  // isOffline: which transport errors count as "no network" (the backend client's test in the
  // application; loopback cannot produce a real one, so a test may name refused connections).
  void makeDispatcher(QUrl base, ActivityTelemetryDispatcher::OfflineTest isOffline = nullptr) {
    auto http = ActivityTelemetryDispatcher::httpSender(
        network, scheduler, [base]() { return base; }, std::move(isOffline));
    // The lambdas capture copies of the shared pointers, not the fixture, and keep the counter and
    // flag list alive.
    auto inFlightCounter = inFlight;
    auto flags = offlineFlags;
    // Calling again replaces the dispatcher, as the offline test does to point it at a closed
    // port.
    dispatcher = std::make_unique<ActivityTelemetryDispatcher>(
        scheduler,
        [http, inFlightCounter](const ActivityEventDTO& payload) {
          return countedSend(http, inFlightCounter, payload);
        },
        [flags](bool offline) { flags->push_back(offline); }, []() { return kJitter; });
  }

  // Lets a post in progress get its real answer (virtual time stands still meanwhile).
  void settle() {
    // Fails the test if no answer has arrived after 10 s of real time.
    ASSERT_TRUE(QTest::qWaitFor([this]() { return *inFlight == 0; }, 10000));
  }

  // Advances virtual time in small steps, letting every post get its answer, until the server has
  // seen `count` posts; answers the virtual time at which the last one went out.
  Millis advanceUntilPosts(qsizetype count, Millis limit = Millis(120000)) {
    // While a post is out, the current virtual time is its send time, since settle() does not move
    // time; otherwise time moves 5 ms, which is why send times are checked to within 5 ms.
    const Millis end = scheduler.now() + limit;
    while (server.events().size() < count && scheduler.now() < end) {
      if (*inFlight > 0) {
        const Millis sentAt = scheduler.now();
        settle();
        if (server.events().size() >= count) return sentAt;
        continue;
      }
      scheduler.advance(Millis(5));
    }
    EXPECT_GE(server.events().size(), count);
    return scheduler.now();
  }

  ManualScheduler scheduler;
  QNetworkAccessManager network;
  ActivityServer server;
  std::shared_ptr<int> inFlight = std::make_shared<int>(0);
  std::shared_ptr<std::vector<bool>> offlineFlags = std::make_shared<std::vector<bool>>();
  std::unique_ptr<ActivityTelemetryDispatcher> dispatcher;
};

// The first runPending starts the drain and posts, settle() gets the 200, and the second
// runPending lets the dispatcher finish; a delivery reports false to the offline callback once.
TEST_F(UsageEventDispatcherTest, DeliveredEventClearsTheOfflineFlagAndIsPostedAsJson) {
  dispatcher->enqueue(event(QStringLiteral("app_launch_completed"), QStringLiteral("E1")));
  scheduler.runPending();
  settle();
  scheduler.runPending();
  EXPECT_EQ(server.events(), QStringList{QStringLiteral("app_launch_completed")});
  EXPECT_EQ(server.contentTypes(), QStringList{QStringLiteral("application/json")});
  EXPECT_EQ(dispatcher->queuedCount(), 0u);
  EXPECT_FALSE(dispatcher->isDraining());
  EXPECT_EQ(*offlineFlags, std::vector<bool>{false});
}

TEST_F(UsageEventDispatcherTest, FinalStatusIsDroppedAfterOneAttemptWithTheDropLine) {
  // 404 is not retried: a single post, then the drop line.
  server.script({404});
  ::testing::internal::CaptureStdout();
  dispatcher->enqueue(event(QStringLiteral("menu_opened"), QStringLiteral("E1")));
  scheduler.runPending();
  settle();
  // A long advance shows that no retry was scheduled.
  scheduler.advance(Millis(60000));
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[ZQ-Mac][Telemetry] Dropping event after 1 attempts event=menu_opened eventId=E1 status=404\n");
  EXPECT_EQ(server.events().size(), 1);
  EXPECT_EQ(dispatcher->queuedCount(), 0u);
  EXPECT_TRUE(offlineFlags->empty()) << "an HTTP failure says nothing about the network";
}

TEST_F(UsageEventDispatcherTest, ServerErrorsAreRetriedWithExponentialBackOffThenDroppedAfterFiveAttempts) {
  // 503 is retried until five posts in all; the gaps are measured between their virtual send
  // times, starting from time zero.
  server.script({}, 503);
  ::testing::internal::CaptureStdout();
  dispatcher->enqueue(event(QStringLiteral("shortcut_key_used"), QStringLiteral("E7")));
  scheduler.runPending();
  std::vector<Millis> sentAt{scheduler.now()};
  for (int n = 2; n <= 5; ++n) sentAt.push_back(advanceUntilPosts(n));
  settle();
  scheduler.advance(Millis(60000));
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();

  const std::vector<Millis> expectedGaps{Millis(1100), Millis(2100), Millis(4100), Millis(8100)};
  for (size_t i = 0; i < expectedGaps.size(); ++i) {
    // The tolerance of 5 matches the 5 ms steps of advanceUntilPosts.
    EXPECT_NEAR((sentAt[i + 1] - sentAt[i]).count(), expectedGaps[i].count(), 5) << "retry " << i + 1;
  }
  EXPECT_EQ(server.events().size(), 5);
  EXPECT_EQ(out, "[ZQ-Mac][Telemetry] Dropping event after 5 attempts event=shortcut_key_used eventId=E7 status=503\n");
  EXPECT_EQ(dispatcher->queuedCount(), 0u);
}

TEST_F(UsageEventDispatcherTest, RateLimitIsRetriedAndAWaitingRetryDoesNotHoldUpDueEvents) {
  // "first" gets 429 and waits for its retry while "second" goes out at virtual time zero; the
  // retry of "first" follows with 200, giving the order first, second, first.
  server.script({429, 200, 200});
  dispatcher->enqueue(event(QStringLiteral("first"), QStringLiteral("E1")));
  dispatcher->enqueue(event(QStringLiteral("second"), QStringLiteral("E2")));
  scheduler.runPending();
  settle();
  // "first" waits for its retry; "second" is due and goes out at once.
  EXPECT_EQ(advanceUntilPosts(2), Millis(0));
  advanceUntilPosts(3);
  settle();
  EXPECT_EQ(server.events(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("first")}));
  scheduler.runPending();
  EXPECT_EQ(dispatcher->queuedCount(), 0u);
}

// Five refused attempts, each 9000 ms apart, which passes every back-off gap up to 8100 ms. The
// offline flag is reported once, true, only when the fifth failure drops the event, and the drop
// line names the network error code.
TEST_F(UsageEventDispatcherTest, OfflineFailuresSetTheFlagOnlyWhenTheEventIsDropped) {
  // Nothing listens on this port: every post is refused, which this test counts as offline.
  const QUrl closed = [] {
    // Listening on loopback without a port takes a free one, and closing at once leaves nothing
    // listening there.
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost);
    const quint16 port = listener.serverPort();
    listener.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
  }();
  makeDispatcher(
      closed, [](QNetworkReply::NetworkError e, const QString&) { return e == QNetworkReply::ConnectionRefusedError; });
  ::testing::internal::CaptureStdout();
  dispatcher->enqueue(event(QStringLiteral("offline_event"), QStringLiteral("E3")));
  scheduler.runPending();
  for (int i = 0; i < 5; ++i) {
    settle();
    if (i == 3) EXPECT_TRUE(offlineFlags->empty()) << "retries leave the flag alone";
    if (i < 4) scheduler.advance(Millis(9000));
  }
  scheduler.runPending();
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "[ZQ-Mac][Telemetry] Dropping event after 5 attempts event=offline_event eventId=E3 error=QNetworkReply:" +
                std::to_string(QNetworkReply::ConnectionRefusedError) + "\n");
  EXPECT_EQ(*offlineFlags, std::vector<bool>{true});
}

// The hung post is still in flight one millisecond before kRequestTimeout and gives up at it; the
// event stays queued, and its retry goes out after the first back-off gap of 1100 ms. The
// successful retry reports false once.
TEST_F(UsageEventDispatcherTest, PostWithoutAnAnswerTimesOutAfterEightSecondsAndIsRetried) {
  server.script({kHang}, 200);
  dispatcher->enqueue(event(QStringLiteral("slow"), QStringLiteral("E4")));
  scheduler.runPending();
  ASSERT_TRUE(QTest::qWaitFor([&]() { return server.events().size() == 1; }, 5000));
  scheduler.advance(ActivityTelemetryDispatcher::kRequestTimeout - Millis(1));
  QTest::qWait(20);
  EXPECT_EQ(*inFlight, 1);
  scheduler.advance(Millis(1));
  settle();
  EXPECT_EQ(dispatcher->queuedCount(), 1u) << "a time-out is retried";
  EXPECT_EQ(advanceUntilPosts(2), ActivityTelemetryDispatcher::kRequestTimeout + Millis(1100));
  settle();
  scheduler.runPending();
  EXPECT_EQ(dispatcher->queuedCount(), 0u);
  EXPECT_TRUE(offlineFlags->size() == 1 && offlineFlags->front() == false);
}

// The sender records each id and completes at once. One event past kMaxQueueSize drops the oldest,
// E1, so the posts run from E2 to the newest id, E2001, which means a cap of 2000.
TEST_F(UsageEventDispatcherTest, TheTwoThousandAndFirstEventDropsTheOldest) {
  auto posted = std::make_shared<QStringList>();
  dispatcher = std::make_unique<ActivityTelemetryDispatcher>(
      scheduler,
      [posted](const ActivityEventDTO& payload) -> QCoro::Task<TelemetrySendResult> {
        posted->push_back(payload.eventId);
        co_return std::nullopt;
      },
      nullptr);
  for (int i = 1; i <= ActivityTelemetryDispatcher::kMaxQueueSize + 1; ++i) {
    dispatcher->enqueue(event(QStringLiteral("e"), QStringLiteral("E%1").arg(i)));
  }
  EXPECT_EQ(dispatcher->queuedCount(), static_cast<size_t>(ActivityTelemetryDispatcher::kMaxQueueSize));
  scheduler.runPending();
  ASSERT_EQ(posted->size(), ActivityTelemetryDispatcher::kMaxQueueSize);
  EXPECT_EQ(posted->front(), QStringLiteral("E2"));
  EXPECT_EQ(posted->back(), QStringLiteral("E2001"));
}

// With nothing to send, flush() completes without suspending and without moving virtual time.
TEST_F(UsageEventDispatcherTest, FlushWithAnEmptyQueueReturnsAtOnce) {
  auto done = std::make_shared<bool>(false);
  runFlush(dispatcher.get(), done);
  EXPECT_TRUE(*done);
  EXPECT_EQ(scheduler.now(), Millis(0));
}

// "a" never gets an answer and "b" waits behind it; stepping 10 ms at a time, the flush ends
// exactly at kFlushDeadline, drops the one event still queued and leaves the queue empty.
TEST_F(UsageEventDispatcherTest, FlushGivesUpAfterThreeSecondsWhenTheServerNeverAnswers) {
  server.script({}, kHang);
  dispatcher->enqueue(event(QStringLiteral("a"), QStringLiteral("E1")));
  dispatcher->enqueue(event(QStringLiteral("b"), QStringLiteral("E2")));
  scheduler.runPending();  // the drain posts "a", which never gets an answer
  ASSERT_TRUE(QTest::qWaitFor([&]() { return server.events().size() == 1; }, 5000));

  ::testing::internal::CaptureStdout();
  auto done = std::make_shared<bool>(false);
  runFlush(dispatcher.get(), done);
  while (!*done && scheduler.now() < Millis(10000)) scheduler.advance(Millis(10));
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(*done);
  EXPECT_EQ(scheduler.now(), ActivityTelemetryDispatcher::kFlushDeadline);
  EXPECT_EQ(out, "[ZQ-Mac][Telemetry] Dropping queued events at quit count=1\n");
  EXPECT_EQ(dispatcher->queuedCount(), 0u);
}

TEST_F(UsageEventDispatcherTest, FlushThatRunsTheDrainItselfIsBoundedToo) {
  // Every post gets 503: each of the three events is posted, then retried after 1.1 s, and the
  // deadline ends the flush with all three still queued, so all are dropped.
  server.script({}, 503);
  for (int i = 1; i <= 3; ++i) dispatcher->enqueue(event(QStringLiteral("q"), QStringLiteral("E%1").arg(i)));
  // No drain has started yet: the flush starts it.
  ::testing::internal::CaptureStdout();
  auto done = std::make_shared<bool>(false);
  runFlush(dispatcher.get(), done);
  EXPECT_TRUE(dispatcher->isDraining());
  while (!*done && scheduler.now() < Millis(60000)) {
    settle();
    scheduler.advance(Millis(10));
  }
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(*done);
  EXPECT_LE(scheduler.now(), ActivityTelemetryDispatcher::kFlushDeadline);
  EXPECT_EQ(server.events().size(), 6) << "three first posts and three retries after 1.1 s";
  EXPECT_EQ(out, "[ZQ-Mac][Telemetry] Dropping queued events at quit count=3\n");
}

TEST_F(UsageEventDispatcherTest, FlushWaitsForThePostItStartedToBeAnswered) {
  // One event tracked just before quitting: the flush's own drain takes it off the queue at once,
  // and the flush must still wait for its answer instead of abandoning it in flight.
  dispatcher->enqueue(event(QStringLiteral("last"), QStringLiteral("E1")));
  ::testing::internal::CaptureStdout();
  auto done = std::make_shared<bool>(false);
  runFlush(dispatcher.get(), done);
  // Right after the call the flush is waiting on the post it started, so done is still false; it
  // finishes before the deadline with nothing dropped, hence no output.
  EXPECT_FALSE(*done);
  while (!*done && scheduler.now() < Millis(10000)) {
    settle();
    scheduler.advance(Millis(10));
  }
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(*done);
  EXPECT_LT(scheduler.now(), ActivityTelemetryDispatcher::kFlushDeadline);
  EXPECT_EQ(server.events(), QStringList{QStringLiteral("last")});
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace zq
