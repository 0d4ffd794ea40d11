/*
 * Drives BackendAPI usage-event tracking end to end against a local HTTP sink. It checks when
 * events are sent or skipped, what the posted JSON envelope holds, and what the developer
 * reporting switch stores and reports. The fixture points the backend at the sink through a
 * base-URL override. Each test runs scheduled hand-overs on the fake scheduler before waiting for
 * real loopback posts to arrive. The sink's request log is never cleared within a test, so every
 * wait names a running total of event bodies, not a per-step count.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTest>

#include "app/backend/BackendAPI.h"
#include "app/backend/BackendEnvironment.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "platform/testing/FakeNetworkPath.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/LocalHttpServer.h"

namespace zq {
namespace {

using platform::Millis;

// Accepts every usage event on an ephemeral loopback port and keeps the bodies.
class UsageEventSink {
 public:
  UsageEventSink() {
    server_.setResponder([](const httplib::Request& req, httplib::Response& res) {
      // Only a POST to the activity path counts as an event and gets 202. Anything else gets 404
      // and is also left out of bodies(), so other requests cannot inflate the counts.
      res.status = isEvent(req.method, req.path) ? 202 : 404;
    });
  }
  QUrl baseUrl() const { return QUrl(QString::fromStdString(server_.origin())); }
  // Parses each recorded event body in the order the server logged them; a body that is not a JSON
  // object becomes an empty object rather than being dropped.
  QList<QJsonObject> bodies() const {
    QList<QJsonObject> bodies;
    for (const auto& seen : server_.requests()) {
      if (isEvent(seen.method, seen.path)) {
        bodies.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(seen.body)).object());
      }
    }
    return bodies;
  }
  QStringList eventNames() const {
    QStringList names;
    // An event body without an event member contributes an empty string.
    for (const QJsonObject& body : bodies()) names << body.value(QStringLiteral("event")).toString();
    return names;
  }

 private:
  static bool isEvent(const std::string& method, const std::string& path) {
    return method == "POST" && path == "/api/activity";
  }

  testsupport::LocalHttpServer server_;
};

class UsageEventTrackTest : public ::testing::Test {
 protected:
  UsageEventTrackTest() {
    // Both network managers bypass any system proxy so requests reach the loopback sink directly.
    monitorNetwork.setProxy(QNetworkProxy::NoProxy);
    api.network().setProxy(QNetworkProxy::NoProxy);
    // Runs in the body, after every member exists, so the override is in place before any test
    // tracks an event. The destructor resets it so later tests do not post here.
    BackendEnvironment::setBaseURLOverrideForTesting(sink.baseUrl());
  }
  ~UsageEventTrackTest() override { BackendEnvironment::setBaseURLOverrideForTesting(std::nullopt); }

  void setEnvironment(const char* raw) {
    test.preferences.setString(QString::fromUtf8(BackendEnvironment::kPreferenceKey), QString::fromUtf8(raw));
  }
  // nullopt removes the key, so the backend sees no stored choice at all rather than a stored
  // false.
  void setStoredReporting(std::optional<bool> value) {
    const QString key = QString::fromUtf8(BackendAPI::kLocalTelemetryReportingKey);
    if (value) {
      test.preferences.setBool(key, *value);
    } else {
      test.preferences.remove(key);
    }
  }
  // Runs the hand-overs and lets the posts reach the sink.
  void deliver(qsizetype expectedCount) {
    test.scheduler.runPending();
    // expectedCount is cumulative across the test because the sink keeps every body. ASSERT here
    // returns only from deliver, so a timeout after 5 s is recorded but the calling test goes on.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return sink.bodies().size() >= expectedCount; }, 5000));
    // The short wait and the second runPending let replies be handled, and let any tasks they
    // schedule run, before the test checks state.
    QTest::qWait(10);
    test.scheduler.runPending();
  }

  platform::testing::TestPlatform test;
  platform::testing::FakeNetworkPath path;
  QNetworkAccessManager monitorNetwork;
  // Declared before monitor and api because members are built in declaration order: the monitor's
  // URL callback reads sink, and api keeps a pointer to monitor.
  UsageEventSink sink;
  NetworkStatusMonitor monitor{test.scheduler, path, monitorNetwork, [this]() { return sink.baseUrl(); }};
  BackendAPI api{test.scheduler, test.preferences, &monitor};
};

// A stored false silences events only in dev and qa. With no stored value reporting is on, and
// staging and prod ignore a stored false. Preferences persist between cases, so each case writes
// or removes the key itself.
TEST_F(UsageEventTrackTest, ReportingCanBeSwitchedOffOnlyInDevAndQa) {
  struct Case {
    const char* env;
    std::optional<bool> stored;
    bool sent;
  };
  const Case cases[] = {{"dev", false, false}, {"qa", false, false},     {"dev", std::nullopt, true},
                        {"qa", true, true},    {"staging", false, true}, {"prod", false, true}};
  qsizetype sentSoFar = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env) + (c.stored ? (*c.stored ? " stored on" : " stored off") : " absent"));
    setEnvironment(c.env);
    setStoredReporting(c.stored);
    EXPECT_EQ(api.isTelemetryEnabled(), c.sent);
    ::testing::internal::CaptureStdout();
    api.trackEvent(QStringLiteral("menu_opened"));
    test.scheduler.runPending();
    // Flushes so output still buffered in stdout is captured before the capture ends.
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (c.sent) {
      EXPECT_EQ(out, "");
      // Sent events print nothing; the running count grows by one per sent case, four in all.
      deliver(++sentSoFar);
    } else {
      // A skipped event logs one line naming the event, the environment and the API base, which is
      // the sink origin plus /api. It also leaves the activity queue empty and idle.
      EXPECT_EQ(out, "[ZQ-Mac][Telemetry] Skipping event because local telemetry is disabled event=menu_opened env=" +
                         std::string(c.env) + " apiBaseURL=" + sink.baseUrl().toString().toStdString() + "/api\n");
      EXPECT_EQ(api.activityTelemetry().queuedCount(), 0u);
      EXPECT_FALSE(api.activityTelemetry().isDraining());
    }
  }
  // Gives any skipped event time to show up late; the total must still equal the four sent cases.
  QTest::qWait(20);
  EXPECT_EQ(sink.bodies().size(), sentSoFar);
}

// Caller-supplied userId and hostName are overridden: userId always becomes the install id. A host
// application given as the last two arguments replaces hostName, adds hostBundleId and fills the
// client block.
TEST_F(UsageEventTrackTest, EnvelopeCarriesIdentifiersQueueTimeAndTheHostApplication) {
  setEnvironment("dev");
  test.scheduler.advance(Millis(1500));  // the queue time keeps whole seconds
  api.trackEvent(QStringLiteral("rewrite_apply_succeeded"),
                 {{QStringLiteral("userId"), QStringLiteral("spoofed")},
                  {QStringLiteral("hostName"), QStringLiteral("caller's")},
                  {QStringLiteral("source"), QStringLiteral("review")}},
                 QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
  api.trackEvent(QStringLiteral("menu_opened"), {{QStringLiteral("hostName"), QStringLiteral("caller's")}});
  deliver(2);

  // Read after delivery, so it returns the id the events already stored; the checks below require
  // both the properties and the client block to carry it.
  const QString installId = ClientMetadata::loadOrCreateInstallId(test.preferences);
  const QJsonObject withHost = sink.bodies().at(0);
  // eventId must be an upper-case hyphenated UUID in 8-4-4-4-12 hex groups.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                  .match(withHost.value(QStringLiteral("eventId")).toString())
                  .hasMatch());
  // The clock moved 1.5 s and the expected stamp shows one whole second, so the half second is
  // truncated rather than rounded up.
  EXPECT_EQ(withHost.value(QStringLiteral("queuedAt")).toString(), QStringLiteral("2026-01-01T00:00:01Z"));
  const QJsonObject props = withHost.value(QStringLiteral("properties")).toObject();
  EXPECT_EQ(props.value(QStringLiteral("userId")).toString(), installId);
  EXPECT_EQ(props.value(QStringLiteral("hostName")).toString(), QStringLiteral("Text Editor"));
  EXPECT_EQ(props.value(QStringLiteral("hostBundleId")).toString(), QStringLiteral("org.gnome.TextEditor"));
  EXPECT_EQ(props.value(QStringLiteral("source")).toString(), QStringLiteral("review"));
  const QJsonObject client = withHost.value(QStringLiteral("client")).toObject();
  EXPECT_EQ(client.value(QStringLiteral("installId")).toString(), installId);
  EXPECT_EQ(client.value(QStringLiteral("bundleId")).toString(), QStringLiteral("org.gnome.TextEditor"));
  EXPECT_EQ(client.value(QStringLiteral("bundleName")).toString(), QStringLiteral("Text Editor"));

  // Without a host, the caller's own host name stays and the client block describes us.
  const QJsonObject noHost = sink.bodies().at(1);
  const QJsonObject noHostProps = noHost.value(QStringLiteral("properties")).toObject();
  EXPECT_EQ(noHostProps.value(QStringLiteral("hostName")).toString(), QStringLiteral("caller's"));
  EXPECT_FALSE(noHostProps.contains(QStringLiteral("hostBundleId")));
  EXPECT_EQ(noHostProps.value(QStringLiteral("userId")).toString(), installId);
  // Without a host the client block names the app itself.
  EXPECT_EQ(noHost.value(QStringLiteral("client")).toObject().value(QStringLiteral("bundleId")).toString(),
            QStringLiteral("ai.zenquill.mac"));
  // Each event gets its own id.
  EXPECT_NE(noHost.value(QStringLiteral("eventId")), withHost.value(QStringLiteral("eventId")));
}

// In dev each real change of the switch is stored and reported with its own event, even the
// switch-off that disables reporting; repeating the current value sends nothing.
TEST_F(UsageEventTrackTest, DeveloperToggleReportsItsOwnSwitchOffAndSwitchOn) {
  const QString key = QString::fromUtf8(BackendAPI::kLocalTelemetryReportingKey);
  setEnvironment("dev");
  api.setLocalTelemetryReportingEnabled(false);
  EXPECT_EQ(test.preferences.boolValue(key), std::optional<bool>(false));
  api.trackEvent(QStringLiteral("after_off"));  // skipped
  // The one body expected is the switch-off event, since after_off was skipped.
  deliver(1);
  api.setLocalTelemetryReportingEnabled(false);  // no change: nothing sent
  api.setLocalTelemetryReportingEnabled(true);
  EXPECT_EQ(test.preferences.boolValue(key), std::optional<bool>(true));
  deliver(2);
  EXPECT_EQ(sink.eventNames(), (QStringList{QStringLiteral("telemetry_reporting_turned_off"),
                                            QStringLiteral("telemetry_reporting_turned_on")}));
  const QJsonObject props = sink.bodies().at(0).value(QStringLiteral("properties")).toObject();
  EXPECT_EQ(props.value(QStringLiteral("state")).toString(), QStringLiteral("off"));
  EXPECT_EQ(props.value(QStringLiteral("surface")).toString(), QStringLiteral("action_menu.more.developer_tools"));
  EXPECT_EQ(props.value(QStringLiteral("control")).toString(), QStringLiteral("local_telemetry_reporting"));

  // In staging the switch-off is sent and stored but has no effect; in prod only true is stored.
  setEnvironment("staging");
  api.setLocalTelemetryReportingEnabled(false);
  EXPECT_EQ(test.preferences.boolValue(key), std::optional<bool>(false));
  EXPECT_TRUE(api.isTelemetryEnabled());
  deliver(3);
  setEnvironment("prod");
  api.setLocalTelemetryReportingEnabled(false);
  // In prod the false is not stored and the earlier true stays. No event is sent, so the total
  // remains three.
  EXPECT_EQ(test.preferences.boolValue(key), std::optional<bool>(true));
  test.scheduler.runPending();
  QTest::qWait(20);
  EXPECT_EQ(sink.bodies().size(), 3);
}

}  // namespace
}  // namespace zq
