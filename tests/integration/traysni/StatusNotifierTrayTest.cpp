#include <gtest/gtest.h>

#include <csignal>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QTest>

#include "platform/desktop/QtStatusItem.h"
#include "tests/app/shell/StatusMenuFixture.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/Xdotool.h"

namespace zq::statusmenutest {
namespace {

using testsupport::xdotool;

constexpr int kStartTimeoutMs = 5000;
constexpr int kEventTimeoutMs = 3000;

// A stand-in StatusNotifierWatcher (with a host) on the session bus, started and stopped by pid.
class WatcherFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs scripts/with-x-session";
    const QString script =
        qEnvironmentVariable("ZQ_SOURCE_DIR") + QStringLiteral("/tests/integration/traysni/status_notifier_watcher.py");
    watcher_.start(QStringLiteral("/usr/bin/python3"), {script});
    ASSERT_TRUE(watcher_.waitForStarted());
    ASSERT_TRUE(waitForLine("ready")) << watcher_.readAllStandardError().toStdString();
  }
  void TearDown() override {
    if (watcher_.processId() > 0) {
      ::kill(pid_t(watcher_.processId()), SIGTERM);
      watcher_.waitForFinished(kEventTimeoutMs);
    }
  }

  bool waitForLine(const QString& start) {
    return QTest::qWaitFor(
        [&] {
          output_ += QString::fromUtf8(watcher_.readAllStandardOutput());
          return output_.contains(start);
        },
        kStartTimeoutMs);
  }

  QProcess watcher_;
  QString output_;
};

TEST_F(WatcherFixture, ItemRegistersAndActivatePopsTheMenuAtThePointer) {
  StatusMenuFixture f;
  platform::QtStatusItem item;
  f.services.statusItem = &item;
  testsupport::StdoutCapture quiet;
  f.setUp();

  ASSERT_TRUE(waitForLine("registered "));
  const QStringList words = output_.section("registered ", 1).section('\n', 0, 0).split(' ');
  ASSERT_EQ(words.size(), 2);
  const QString sender = words[0];
  // The tray draws the icon itself: no rectangle from our side.
  EXPECT_FALSE(item.iconGeometry().has_value());
  EXPECT_TRUE(item.isTrayAvailable());

  xdotool({"mousemove", "300", "400"});
  ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos() == QPoint(300, 400); }, kEventTimeoutMs));

  // The host's activation request, over the bus as a host sends it.
  QDBusConnection host = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
  QDBusMessage activate =
      QDBusMessage::createMethodCall(sender, QStringLiteral("/StatusNotifierItem"),
                                     QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
  activate << 300 << 400;
  host.asyncCall(activate);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.menu().isVisible(); }, kEventTimeoutMs));
  EXPECT_EQ(f.menu().geometry().topLeft(), QPoint(300, 400));
  EXPECT_TRUE(describe(f.menu()).at(0).startsWith("[header] Zenquill"));
  f.controller->cancelMenuTracking();
  QDBusConnection::disconnectFromBus(QStringLiteral("host"));
}

}  // namespace
}  // namespace zq::statusmenutest
