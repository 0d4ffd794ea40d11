/*
 * Checks how AppDelegate holds its quit while the usage-event dispatcher flushes. Each test builds
 * a ShellFixture, may swap in a dispatcher whose posts never return, and then starts the delegate.
 * It checks three cases: an empty queue quits after one scheduler pass; an unanswered post holds
 * the quit for 3000 to 3060 ms of virtual time; and a second termination request during the flush
 * is answered terminateNow.
 */
#include <gtest/gtest.h>

#include "app/backend/ActivityTelemetryDispatcher.h"
#include "tests/app/shell/ShellFixture.h"

namespace zq::shelltest {
namespace {

using platform::Millis;

struct TerminationFixture : ::testing::Test {
  ShellFixture f;
  std::unique_ptr<AppDelegate> delegate;
  std::unique_ptr<ActivityTelemetryDispatcher> dispatcher;
  // Counts calls to the send callback; each call starts its own one-hour wait.
  int sends = 0;

  // A real usage-event dispatcher whose backend never answers (a post that hangs for an hour).
  void useUnansweringBackend() {
    platform::Scheduler* scheduler = &f.platform.scheduler;
    dispatcher = std::make_unique<ActivityTelemetryDispatcher>(
        f.platform.scheduler,
        [this, scheduler](const ActivityEventDTO&) -> QCoro::Task<TelemetrySendResult> {
          ++sends;
          // The scheduler goes in as a parameter, not a capture, because a coroutine frame keeps
          // its parameters but not the captures of a temporary lambda that is destroyed once the
          // call returns.
          return [](platform::Scheduler* s) -> QCoro::Task<TelemetrySendResult> {
            // One hour is far beyond the three-second cap, so only the cap can end the termination
            // wait.
            co_await s->sleep(Millis(3'600'000));
            co_return std::nullopt;
          }(scheduler);
        },
        [](bool) {}, [] { return 0.0; });
    ActivityTelemetryDispatcher* d = dispatcher.get();
    // Routes the fixture's flush hook to this dispatcher, so the termination flush drains its
    // queue.
    f.flush = [d] { return d->flush(); };
  }
  void start() {
    delegate = std::make_unique<AppDelegate>(f.services());
    StdoutCapture quiet;
    delegate->performStartup();
  }
  void queueEvents(int count) {
    for (int i = 0; i < count; ++i) {
      ActivityEventDTO event;
      event.event = QStringLiteral("test_event");
      dispatcher->enqueue(event);
    }
  }
};

TEST_F(TerminationFixture, EmptyQueueQuitsAfterOneHop) {
  start();
  delegate->terminate();
  EXPECT_TRUE(delegate->isTerminationFlushInProgress());
  EXPECT_EQ(f.quitCount, 0);
  // The empty flush finishes in the single pending hop, so the quit happens here and not before.
  f.platform.scheduler.runPending();
  EXPECT_EQ(f.quitCount, 1);
  EXPECT_FALSE(delegate->isTerminationFlushInProgress());
}

TEST_F(TerminationFixture, UnansweredEventsHoldTheQuitForThreeSecondsAtMost) {
  useUnansweringBackend();
  start();
  queueEvents(3);
  f.platform.scheduler.advance(Millis(500));  // the drain is now waiting on the first post
  // Only the first of the three events has been posted; the other two are still queued behind the
  // hung post.
  ASSERT_EQ(sends, 1);

  const Millis requestedAt = f.platform.scheduler.now();
  StdoutCapture out;
  delegate->terminate();
  // At 2950 ms the quit is still held because the cap has not been reached.
  f.platform.scheduler.advance(Millis(2'950));
  EXPECT_EQ(f.quitCount, 0);
  EXPECT_TRUE(delegate->isTerminationFlushInProgress());
  // Steps of 10 ms, bounded at 10 s, are why the upper check allows 3060 ms.
  while (f.quitCount == 0 && f.platform.scheduler.now() - requestedAt < Millis(10'000)) {
    f.platform.scheduler.advance(Millis(10));
  }
  EXPECT_EQ(f.quitCount, 1);
  const Millis waited = f.platform.scheduler.now() - requestedAt;
  EXPECT_GE(waited, Millis(3'000));
  EXPECT_LE(waited, Millis(3'060));
  EXPECT_FALSE(delegate->isTerminationFlushInProgress());
}

TEST_F(TerminationFixture, SecondRequestDuringTheFlushQuitsAtOnce) {
  useUnansweringBackend();
  start();
  queueEvents(2);  // one goes out and hangs, one stays queued
  f.platform.scheduler.advance(Millis(100));
  // The first request starts the flush and defers the quit.
  EXPECT_EQ(delegate->handleTerminationRequest(), TerminateReply::terminateLater);
  f.platform.scheduler.advance(Millis(200));
  EXPECT_EQ(f.quitCount, 0);

  // A second request during the flush is answered at once, and terminate quits without the
  // scheduler advancing.
  EXPECT_EQ(delegate->handleTerminationRequest(), TerminateReply::terminateNow);
  delegate->terminate();
  EXPECT_EQ(f.quitCount, 1);
}

}  // namespace
}  // namespace zq::shelltest
