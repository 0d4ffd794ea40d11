#include "app/backend/NetworkStatusMonitor.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/desktop/QtNetworkPath.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/testing/FakeNetworkPath.h"
#include "platform/testing/ManualScheduler.h"

namespace zq {
namespace {

using platform::Millis;
using platform::NetworkPath;
using platform::testing::FakeNetworkPath;
using platform::testing::ManualScheduler;

// Serves the probe page on an ephemeral loopback port with a status the test sets; status 0 means
// the page never answers (until the server stops).
class ProbePageServer {
 public:
  ProbePageServer() {
    server_.set_keep_alive_max_count(1);
    server_.Get("/hotspot-detect.html", [this](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      while (status_.load() == 0 && !stopping_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      res.status = status_.load() == 0 ? 503 : status_.load();
      res.set_content("<html>Success</html>", "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this]() { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ProbePageServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/hotspot-detect.html").arg(port_)); }
  void setStatus(int status) { status_ = status; }
  int requests() const { return requests_.load(); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> status_{200};
  std::atomic<int> requests_{0};
  std::atomic<bool> stopping_{false};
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

  monitor.reset();
  EXPECT_FALSE(path.isStarted());
  path.deliver(NetworkPath::Status::Satisfied);  // a late update finds no monitor
  scheduler.runPending();
}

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

TEST_F(NetworkStatusMonitorTest, ProbeThatGetsNoAnswerTimesOutAfterFourSecondsAndSkipsFiresMeanwhile) {
  server.setStatus(0);
  auto monitor = makeMonitor();
  scheduler.advance(NetworkStatusMonitor::kProbeInterval);
  ASSERT_TRUE(monitor->isProbeInFlight());
  ASSERT_TRUE(QTest::qWaitFor([&]() { return server.requests() == 1; }, 5000));

  monitor->probe();  // meets the outstanding probe: skipped
  scheduler.advance(NetworkStatusMonitor::kProbeTimeout - Millis(1));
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
  scheduler.advance(NetworkStatusMonitor::kProbeInterval - NetworkStatusMonitor::kProbeTimeout);
  ASSERT_TRUE(monitor->isProbeInFlight());
  ASSERT_TRUE(QTest::qWaitFor([&]() { return !monitor->isProbeInFlight(); }, 5000));
  EXPECT_FALSE(monitor->isOfflineNow());
}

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
  platform::QtNetworkPath path;
  int updates = 0;
  path.start([&](NetworkPath::Status) { ++updates; });
  QTest::qWait(50);
  EXPECT_EQ(updates, path.hasBackend() ? 1 : 0);
  path.cancel();
  QTest::qWait(10);
  EXPECT_EQ(updates, path.hasBackend() ? 1 : 0);
}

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
