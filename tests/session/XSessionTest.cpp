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

TEST(XSession, ShowsAWindow) {
  QWidget window;
  window.resize(200, 100);
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
}

}  // namespace
