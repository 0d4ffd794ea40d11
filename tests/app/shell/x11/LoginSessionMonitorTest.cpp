// The session watch against a stand-in login manager on the session bus of the X session.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QObject>

#include "platform/desktop/LoginSessionMonitor.h"

namespace {

// Object path that the fake manager returns for any pid. The monitor must report it from
// sessionPath(), and every PropertiesChanged signal in this test is sent from it.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_3");

// Exported with ExportAllSlots, so GetSessionByPID can be called over the bus. askedFor keeps the
// last pid received, which lets the test check that create() passed 1234 through.
class FakeLoginManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  uint askedFor = 0;

 public Q_SLOTS:
  QDBusObjectPath GetSessionByPID(uint pid) {
    askedFor = pid;
    return QDBusObjectPath(kSessionPath);
  }
};

// Exports Active as a readable property. isActive is the value a property read gets back, which
// matters only when a change arrives by invalidation alone.
class FakeSession : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
  Q_PROPERTY(bool Active READ active)

 public:
  bool active() const { return isActive; }
  bool isActive = true;
};

// Sends the standard PropertiesChanged signal from kSessionPath on the Session interface. It
// carries the changed values and the invalidated names, so the monitor listening on the same bus
// receives it.
void announce(QDBusConnection& bus, const QVariantMap& changed, const QStringList& invalidated = {}) {
  QDBusMessage signal =
      QDBusMessage::createSignal(kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
  signal << QStringLiteral("org.freedesktop.login1.Session") << changed << invalidated;
  bus.send(signal);
}

// Spins the event loop for the whole period so that signals and replies are delivered. It never
// returns early.
void serveFor(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(LoginSessionMonitor, AnnouncesEachReturnToTheActiveSession) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) GTEST_SKIP() << "run inside scripts/with-x-session";
  // Without a login manager on the bus there is nothing to watch.
  EXPECT_EQ(zq::platform::LoginSessionMonitor::create(bus), nullptr);

  FakeLoginManager manager;
  FakeSession session;
  ASSERT_TRUE(bus.registerObject("/org/freedesktop/login1", &manager, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerObject(kSessionPath, &session, QDBusConnection::ExportAllProperties));
  ASSERT_TRUE(bus.registerService(zq::platform::LoginSessionMonitor::kService));

  std::unique_ptr<zq::platform::LoginSessionMonitor> monitor = zq::platform::LoginSessionMonitor::create(bus, 1234);
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(manager.askedFor, 1234u);
  EXPECT_EQ(monitor->sessionPath(), kSessionPath);
  EXPECT_TRUE(monitor->isActive());
  int announcements = 0;
  QObject::connect(monitor.get(), &zq::platform::LoginSessionMonitor::sessionBecameActive, [&] { ++announcements; });

  // Active goes from false to true, then to true again. Only the return from false counts, so
  // three announcements give a count of 1.
  announce(bus, {{"Active", false}});
  serveFor(200);
  announce(bus, {{"Active", true}});
  serveFor(200);
  announce(bus, {{"Active", true}});  // no change: no announcement
  serveFor(200);
  EXPECT_EQ(announcements, 1);

  // A change announced by invalidation only is read back.
  announce(bus, {{"Active", false}});
  serveFor(200);
  // After the invalidation, the monitor reads the property back and gets true. That is a second
  // return from false, so the count becomes 2.
  session.isActive = true;
  announce(bus, {}, {"Active"});
  serveFor(200);
  EXPECT_EQ(announcements, 2);

  // Takes everything off the shared session bus so that later runs again start with no login
  // manager.
  bus.unregisterService(zq::platform::LoginSessionMonitor::kService);
  bus.unregisterObject(kSessionPath);
  bus.unregisterObject("/org/freedesktop/login1");
}

}  // namespace

#include "LoginSessionMonitorTest.moc"
