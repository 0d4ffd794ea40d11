/*
 * Checks that SIGTERM and SIGINT are turned into quitRequested on the Qt event loop in the order
 * raised, that only the first notifier in a process installs handlers, and that the earlier
 * SIGTERM disposition comes back when the notifier is destroyed.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "app/shell/QuitSignalNotifier.h"

namespace zq {
namespace {

TEST(QuitSignalNotifier, DeliversTermAndIntOnTheEventLoopAndRestoresTheHandlers) {
  // Saved to compare after the notifier's scope ends.
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  {
    QuitSignalNotifier notifier;
    ASSERT_TRUE(notifier.isInstalled());
    // One owner per process: a second one stays inert.
    QuitSignalNotifier other;
    EXPECT_FALSE(other.isInstalled());

    QList<int> received;
    QObject::connect(&notifier, &QuitSignalNotifier::quitRequested,
                     [&](int signalNumber) { received << signalNumber; });
    ::raise(SIGTERM);
    ::raise(SIGINT);
    EXPECT_TRUE(received.isEmpty());  // nothing runs inside the signal handler
    // The 5 s deadline makes a lost signal fail the test rather than hang it.
    QDeadlineTimer deadline(5000);
    while (received.size() < 2 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace zq
