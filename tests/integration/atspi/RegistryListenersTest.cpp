// Reading other applications must not change how they behave. Once any client registers an
// event listener with the accessibility registry, every Qt 5 application routes each key event
// through the registry and handles a copy with wrong modifiers; so our side registers none.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"

using namespace zq::ax;
using zq::testsupport::HostProcess;
using zq::testsupport::waitUntil;

namespace {

// Registration reaches the registry over the bus: give a registration time to show.
constexpr std::chrono::milliseconds kRegistrationSettle{500};

QDBusConnection accessibilityBus() {
  QDBusMessage reply = QDBusConnection::sessionBus().call(
      QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
  const QString address = reply.arguments().value(0).toString();
  return QDBusConnection::connectToBus(address, QStringLiteral("zq-registry-check"));
}

// The events that clients of this process have registered with the registry.
QStringList eventsRegisteredByThisProcess(QDBusConnection& bus) {
  QStringList events;
  const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
      "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "GetRegisteredEvents"));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {"(registry did not answer)"};
  const QDBusArgument listeners = reply.arguments().at(0).value<QDBusArgument>();
  listeners.beginArray();
  while (!listeners.atEnd()) {
    QString owner;
    QString event;
    listeners.beginStructure();
    listeners >> owner >> event;
    listeners.endStructure();
    const QDBusMessage pid =
        bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "GetConnectionUnixProcessID")
                 << owner);
    if (pid.arguments().value(0).toLongLong() == QCoreApplication::applicationPid()) events << event;
  }
  listeners.endArray();
  return events;
}

TEST(RegistryListenersTest, ConnectingAndFindingTheFocusRegisterNoEventListener) {
  zq::platform::X11Workspace workspace;
  ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
  QDBusConnection bus = accessibilityBus();
  ASSERT_TRUE(bus.isConnected()) << "no accessibility bus";
  HostProcess host;
  HostProcess::Options options;
  options.single = QStringLiteral("focused");
  ASSERT_TRUE(host.start(HostProcess::Toolkit::Gtk, options)) << host.errorOutput().toStdString();

  AtspiSystem system{AtspiSystem::Options{[&] { return workspace.frontmostProcess(); }, {}, {}}};
  ASSERT_TRUE(system.connect());
  ASSERT_TRUE(zq::testsupport::bringForwardAndFindFocusedField(workspace, system, host.pid(),
                                                               zq::testsupport::FocusWait::FocusedField));

  QStringList events;
  waitUntil(
      [&] {
        events = eventsRegisteredByThisProcess(bus);
        return !events.isEmpty();
      },
      kRegistrationSettle);
  EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
}

}  // namespace
