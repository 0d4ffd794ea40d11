/*
 * Exercises the virtual-time ManualScheduler and the parts built on a scheduler. Nothing runs
 * until advance, runPending or spinUntil moves time or drains the queue, so each test steps time
 * by hand and then checks what ran. NotificationCenter delivers post at once but queues postOnMain
 * on the scheduler, and SerialQueue runs its work on a thread of its own.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/testing/ManualScheduler.h"

using zq::platform::Millis;
using zq::platform::testing::ManualScheduler;

namespace {

TEST(ManualScheduler, RunsDueWorkInDeadlineThenSubmissionOrder) {
  ManualScheduler s;
  std::vector<int> order;
  s.after(Millis(20), [&] { order.push_back(3); });
  s.after(Millis(10), [&] { order.push_back(1); });
  s.after(Millis(10), [&] { order.push_back(2); });
  // async work is due at once, so even advance(9) runs it first.
  s.async([&] { order.push_back(0); });
  s.advance(Millis(9));
  EXPECT_EQ(order, (std::vector<int>{0}));
  // At 10 both 10 ms items are due and run in the order they were submitted.
  s.advance(Millis(1));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  s.advance(Millis(100));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  // now is the sum of every advance: 9 + 1 + 100.
  EXPECT_EQ(s.now(), Millis(110));
}

TEST(ManualScheduler, WorkScheduledByWorkRunsAtItsOwnInstant) {
  ManualScheduler s;
  std::vector<Millis> firedAt;
  s.after(Millis(5), [&] {
    firedAt.push_back(s.now());
    s.after(Millis(5), [&] { firedAt.push_back(s.now()); });
  });
  // The inner item is due at 5 + 5 = 10, and advance runs it at that instant instead of at the end
  // of the 30 ms.
  s.advance(Millis(30));
  EXPECT_EQ(firedAt, (std::vector<Millis>{Millis(5), Millis(10)}));
}

TEST(ManualScheduler, CancelledWorkNeverRuns) {
  ManualScheduler s;
  int single = 0;
  int repeated = 0;
  auto item = s.after(Millis(10), [&] { ++single; });
  auto repeating = s.every(Millis(10), [&] { ++repeated; });
  item->cancel();
  // The repeating item fires at 10 and 20 within 25 ms; the cancelled single item never fires.
  s.advance(Millis(25));
  EXPECT_EQ(single, 0);
  EXPECT_EQ(repeated, 2);
  repeating->cancel();
  s.advance(Millis(100));
  EXPECT_EQ(repeated, 2);
  // Cancelled items no longer count as pending.
  EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(ManualScheduler, SpinUntilStopsWhenPredicateHoldsOrTimeOut) {
  ManualScheduler s;
  bool flag = false;
  s.after(Millis(120), [&] { flag = true; });
  // Time moves in 50 ms steps with a check after each, so the flag set at 120 is first seen at
  // 150.
  EXPECT_TRUE(s.spinUntil([&] { return flag; }, Millis(1000), Millis(50)));
  EXPECT_EQ(s.now(), Millis(150));
  // A predicate that never holds runs the whole 300 ms, from 150 to 450, then answers false.
  EXPECT_FALSE(s.spinUntil([] { return false; }, Millis(300), Millis(50)));
  EXPECT_EQ(s.now(), Millis(450));
}

QCoro::Task<int> sleepTwiceThenAnswer(ManualScheduler& s, std::vector<Millis>* marks) {
  co_await s.sleep(Millis(100));
  marks->push_back(s.now());
  co_await s.sleep(Millis(250));
  marks->push_back(s.now());
  co_return 42;
}

TEST(ManualScheduler, CoroutineSleepsOnVirtualTime) {
  ManualScheduler s;
  std::vector<Millis> marks;
  int answer = 0;
  bool done = false;
  auto task = sleepTwiceThenAnswer(s, &marks).then([&](int v) {
    answer = v;
    done = true;
  });
  s.advance(Millis(99));
  EXPECT_TRUE(marks.empty());
  // The first sleep ends at exactly 100; the second, started then, ends at 100 + 250 = 350.
  s.advance(Millis(1));
  EXPECT_EQ(marks, (std::vector<Millis>{Millis(100)}));
  s.advance(Millis(1000));
  EXPECT_EQ(marks, (std::vector<Millis>{Millis(100), Millis(350)}));
  EXPECT_TRUE(done);
  EXPECT_EQ(answer, 42);
}

TEST(NotificationCenter, DeliversByNameAndStopsWhenTokenGoes) {
  ManualScheduler s;
  zq::platform::NotificationCenter center(s);
  std::vector<QString> seen;
  auto token = center.addObserver("A", [&](const zq::platform::Notification& n) {
    seen.push_back(n.name + ":" + n.userInfo.value("k").toString());
  });
  {
    auto other = center.addObserver("B", [&](const auto& n) { seen.push_back(n.name); });
    center.post("A", {}, {{"k", "1"}});
    center.post("B");
    // "C" has no observer and is dropped.
    center.post("C");
  }
  center.post("B");  // its observer is gone
  center.postOnMain("A", {}, {{"k", "2"}});
  EXPECT_EQ(seen.size(), 2u);  // postOnMain waits for the main queue
  // runPending delivers the queued "A:2".
  s.runPending();
  // Dropping the token removes its observer, so the last post reaches no one.
  token.reset();
  center.post("A");
  EXPECT_EQ(seen, (std::vector<QString>{"A:1", "B", "A:2"}));
  EXPECT_EQ(center.observerCount("A"), 0u);
}

TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalled) {
  ManualScheduler s;
  zq::platform::NotificationCenter center(s);
  int secondCalls = 0;
  zq::platform::NotificationCenter::Token second;
  // second is declared before first so the first observer can reset it in the middle of a post.
  auto first = center.addObserver("X", [&](const auto&) { second.reset(); });
  second = center.addObserver("X", [&](const auto&) { ++secondCalls; });
  center.post("X");
  EXPECT_EQ(secondCalls, 0);
}

TEST(SerialQueue, RunsInOrderOnItsOwnThread) {
  zq::platform::SerialQueue queue("test.serial");
  std::vector<int> order;
  std::thread::id worker;
  for (int i = 0; i < 100; ++i) {
    queue.async([&, i] {
      order.push_back(i);
      worker = std::this_thread::get_id();
    });
  }
  int last = -1;
  // sync returns only after earlier async work has run, so reading order afterwards sees all 100
  // pushes.
  queue.sync([&] { last = order.back(); });
  EXPECT_EQ(last, 99);
  EXPECT_NE(worker, std::this_thread::get_id());
  for (int i = 0; i < 100; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i);
}

}  // namespace
