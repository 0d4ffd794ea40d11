/*
 * Tests NetworkStatusMonitor with a fake network path, a manual scheduler for virtual time, and a
 * real loopback page for its reachability probe. Path updates take effect only when the scheduler
 * runs pending work; probes fire and time out on virtual time while their HTTP answers arrive in
 * real time, so the tests alternate scheduler.advance with QTest::qWaitFor. The real Qt path
 * adapter and the probe URL for each environment are checked last.
 */
#include "app/backend/NetworkStatusMonitor.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

#include "platform/desktop/QtNetworkPath.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/testing/FakeNetworkPath.h"
#include "platform/testing/ManualScheduler.h"
#include "tests/support/LocalHttpServer.h"

namespace zq {
namespace {

using platform::Millis;
using platform::NetworkPath;
using platform::testing::FakeNetworkPath;
using platform::testing::ManualScheduler;

// Serves the probe page on an ephemeral loopback port with a status the test sets; status 0 means
// the page never answers (until another status is set or the server stops).
class ProbePageServer {
 public:
  ProbePageServer() {
    // Only the probe path gets the status the test set; any other path gets 404.
    server_.setResponder([this](const httplib::Request& req, httplib::Response& res) {
      res.status = req.path == kPath ? status_.load() : 404;
      res.set_content("<html>Success</html>", "text/html");
    });
  }
  QUrl url() const { return QUrl(QString::fromStdString(server_.origin() + kPath)); }
  // Status 0 holds requests at the server; another status is stored before release(), so a held
  // request, whose responder reads status_ only when it runs, answers with the new one.
  void setStatus(int status) {
    if (status == 0) {
      server_.hang();
    } else {
      status_ = status;
      server_.release();
    }
  }
  int requests() const { return server_.requestCount(); }

 private:
  static constexpr const char* kPath = "/hotspot-detect.html";
  testsupport::LocalHttpServer server_;
  // Atomic because the responder reads it on the server thread while the test writes it.
  std::atomic<int> status_{200};
};

class NetworkStatusMonitorTest : public ::testing::Test {
 protected:
  NetworkStatusMonitorTest() { network.setProxy(QNetworkProxy::NoProxy); }

  std::unique_ptr<NetworkStatusMonitor> makeMonitor() {
    const QUrl probeUrl = server.url();
    return std::make_unique<NetworkStatusMonitor>(scheduler, path, network, [probeUrl]() { return probeUrl; });
  }

  ManualScheduler scheduler;
  FakeNetworkPath path;
  QNetworkAccessManager network;
  ProbePageServer server;
};

// Both flags start clear; a delivered status is applied only at runPending(), which sets or clears
// the path flag and the offline error together, one changed signal each. Unsatisfied and
// RequiresConnection count as offline, Satisfied clears both.
TEST_F(NetworkStatusMonitorTest, PathUpdatesSetBothFlagsAfterTheHandOverToTheMainLoop) {
  auto monitor = makeMonitor();
  ASSERT_TRUE(path.isStarted());
  EXPECT_TRUE(monitor->isPathOnline());
  EXPECT_FALSE(monitor->hasRecentOfflineError());
  EXPECT_FALSE(monitor->isOfflineNow());

  QSignalSpy changed(monitor.get(), &NetworkStatusMonitor::changed);
  path.deliver(NetworkPath::Status::Unsatisfied);
  EXPECT_FALSE(monitor->isOfflineNow()) << "flags change only on the main loop's next turn";
  scheduler.runPending();
  EXPECT_FALSE(monitor->isPathOnline());
  EXPECT_TRUE(monitor->hasRecentOfflineError());
  EXPECT_TRUE(monitor->isOfflineNow());
  EXPECT_EQ(changed.count(), 2);

  path.deliver(NetworkPath::Status::Satisfied);
  scheduler.runPending();
  EXPECT_TRUE(monitor->isPathOnline());
  EXPECT_FALSE(monitor->hasRecentOfflineError());

  // A satisfied path clears an offline error that a request reported.
  monitor->setHasRecentOfflineError(true);
  path.deliver(NetworkPath::Status::Satisfied);
  scheduler.runPending();
  EXPECT_FALSE(monitor->isOfflineNow());

  path.deliver(NetworkPath::Status::RequiresConnection);
  scheduler.runPending();
  EXPECT_TRUE(monitor->isOfflineNow());

  // Destroying the monitor cancels the path, and a later update must find nothing to act on.
  monitor.reset();
  EXPECT_FALSE(path.isStarted());
  path.deliver(NetworkPath::Status::Satisfied);  // a late update finds no monitor
  scheduler.runPending();
}

// A fresh monitor per status starts from the opposite verdict, so each case must flip it: 200 and
// 204 clear the offline error, 404 and 500 set it. The first probe fires exactly at kProbeInterval
// of virtual time, the next one an interval later.
TEST_F(NetworkStatusMonitorTest, ProbeEveryFiveSecondsCountsTwoHundredToThreeNinetyNineAsReachable) {
  struct Case {
    int status;
    bool offline;
  };
  for (const Case c : {Case{200, false}, Case{204, false}, Case{404, true}, Case{500, true}}) {
    SCOPED_TRACE(c.status);
    server.setStatus(c.status);
    auto monitor = makeMonitor();
    monitor->setHasRecentOfflineError(!c.offline);  // start from the opposite verdict
    const int before = server.requests();

    // One millisecond short of the interval nothing is sent; the last millisecond starts the
    // probe.
    scheduler.advance(NetworkStatusMonitor::kProbeInterval - Millis(1));
    EXPECT_FALSE(monitor->isProbeInFlight());
    scheduler.advance(Millis(1));
    ASSERT_TRUE(monitor->isProbeInFlight());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !monitor->isProbeInFlight(); }, 5000));
    EXPECT_EQ(server.requests(), before + 1);
    EXPECT_EQ(monitor->hasRecentOfflineError(), c.offline);
    EXPECT_TRUE(monitor->isPathOnline()) << "the probe never changes the path flag";

    // The next probe follows 5 s later.
    scheduler.advance(NetworkStatusMonitor::kProbeInterval);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !monitor->isProbeInFlight(); }, 5000));
    EXPECT_EQ(server.requests(), before + 2);
  }
}

// With the page silent, the probe stays in flight until kProbeTimeout of virtual time passes and
// then counts as offline; a probe asked for meanwhile is skipped, as the unchanged request count
// shows.
TEST_F(NetworkStatusMonitorTest, ProbeThatGetsNoAnswerTimesOutAfterFourSecondsAndSkipsFiresMeanwhile) {
  server.setStatus(0);
  auto monitor = makeMonitor();
  scheduler.advance(NetworkStatusMonitor::kProbeInterval);
  ASSERT_TRUE(monitor->isProbeInFlight());
  ASSERT_TRUE(QTest::qWaitFor([&]() { return server.requests() == 1; }, 5000));

  monitor->probe();  // meets the outstanding probe: skipped
  scheduler.advance(NetworkStatusMonitor::kProbeTimeout - Millis(1));
  // A short real wait gives any answer time to arrive, showing that only virtual time ends the
  // probe.
  QTest::qWait(20);
  EXPECT_TRUE(monitor->isProbeInFlight());
  EXPECT_FALSE(monitor->hasRecentOfflineError());
  EXPECT_EQ(server.requests(), 1);

  scheduler.advance(Millis(1));
  ASSERT_TRUE(QTest::qWaitFor([&]() { return !monitor->isProbeInFlight(); }, 5000));
  EXPECT_TRUE(monitor->hasRecentOfflineError());
  EXPECT_TRUE(monitor->isOfflineNow());

  // Once the page answers again, the next probe clears the mark.
  server.setStatus(200);
  // Virtual time stands at kProbeInterval plus kProbeTimeout, so adding the difference reaches
  // twice the interval, when the next probe fires: probes keep their schedule from the first one,
  // not from the time-out.
  scheduler.advance(NetworkStatusMonitor::kProbeInterval - NetworkStatusMonitor::kProbeTimeout);
  ASSERT_TRUE(monitor->isProbeInFlight());
  ASSERT_TRUE(QTest::qWaitFor([&]() { return !monitor->isProbeInFlight(); }, 5000));
  EXPECT_FALSE(monitor->isOfflineNow());
}

// Writes through setProperty reach the same setters, so each emits changed like a direct call.
TEST_F(NetworkStatusMonitorTest, WritesThroughThePropertySystemNotifyLikeDirectWrites) {
  auto monitor = makeMonitor();
  QSignalSpy changed(monitor.get(), &NetworkStatusMonitor::changed);
  ASSERT_TRUE(monitor->setProperty("hasRecentOfflineError", true));
  EXPECT_TRUE(monitor->hasRecentOfflineError());
  ASSERT_TRUE(monitor->setProperty("isPathOnline", false));
  EXPECT_FALSE(monitor->property("isPathOnline").toBool());
  EXPECT_EQ(changed.count(), 2);
}

// The real adapter: with a reachability backend the current path arrives after start; without one
// (no NetworkManager on the machine) nothing ever arrives and the monitor stays online.
TEST(QtNetworkPathTest, DeliversTheCurrentPathOnlyWhenABackendIsLoaded) {
  // With a backend, start() delivers the current status once and cancel() stops further updates;
  // without one, none arrives.
  platform::QtNetworkPath path;
  int updates = 0;
  path.start([&](NetworkPath::Status) { ++updates; });
  QTest::qWait(50);
  EXPECT_EQ(updates, path.hasBackend() ? 1 : 0);
  path.cancel();
  QTest::qWait(10);
  EXPECT_EQ(updates, path.hasBackend() ? 1 : 0);
}

// Only dev probes the local backend; qa, staging and prod share the probe URL set at build time.
TEST(NetworkStatusMonitorProbeUrl, DevUsesTheLocalBackendOthersTheBuildSetting) {
  EXPECT_EQ(NetworkStatusMonitor::probeUrlForEnvironment(QStringLiteral("dev")),
            QUrl(QStringLiteral("http://localhost:4000/hotspot-detect.html")));
  for (const char* env : {"qa", "staging", "prod"}) {
    EXPECT_EQ(NetworkStatusMonitor::probeUrlForEnvironment(QString::fromUtf8(env)),
              QUrl(QString::fromUtf8(platform::BuildInfo::kProbeUrl)));
  }
}

}  // namespace
}  // namespace zq
