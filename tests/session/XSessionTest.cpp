#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "tests/support/QtPrinters.h"

namespace {

TEST(XSession, OpensTheDisplayWithAScreen) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/with-x-session";
  EXPECT_EQ(QGuiApplication::platformName(), "xcb");
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  EXPECT_GT(QGuiApplication::primaryScreen()->geometry().width(), 0);
}

TEST(XSession, HasASessionBusWithTheAccessibilityBus) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected());
  EXPECT_TRUE(bus.interface()->isServiceRegistered("org.a11y.Bus").value());
}

// Tests serve well-known names themselves (notifications, the tray watcher, a login manager): a
// daemon the machine has installed must not be started in their place by a message sent to it.
TEST(XSession, TheSessionBusStartsNothingButTheAccessibilityBus) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected());
  QStringList activatable = bus.interface()->activatableServiceNames().value();
  activatable.removeAll(QStringLiteral("org.freedesktop.DBus"));
  EXPECT_EQ(activatable, QStringList{QStringLiteral("org.a11y.Bus")});
}

TEST(XSession, ShowsAWindow) {
  QWidget window;
  window.resize(200, 100);
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
}

}  // namespace
