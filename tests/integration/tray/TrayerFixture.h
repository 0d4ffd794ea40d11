#pragma once

#include <gtest/gtest.h>

#include <csignal>

#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

namespace zq::statusmenutest {

// A panel with an X system tray along the top of the screen, started and stopped by its pid.
class TrayerFixture : public ::testing::Test {
 protected:
  static constexpr int kTrayTimeoutMs = 5000;
  static constexpr int kEventTimeoutMs = 3000;
  static constexpr int kPanelHeight = 24;

  void SetUp() override { startTrayer({"--transparent", "false"}); }
  void TearDown() override {
    if (trayer_.processId() > 0) {
      ::kill(pid_t(trayer_.processId()), SIGTERM);
      trayer_.waitForFinished(kEventTimeoutMs);
    }
  }

  // `look`: trayer's options for the panel's background.
  void startTrayer(const QStringList& look) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs scripts/with-x-session";
    // A tray stopped by the test before is seen gone once its destruction has reached Qt.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, kEventTimeoutMs))
        << "another tray is running";
    trayer_.setProgram(QStringLiteral("trayer"));
    trayer_.setArguments(QStringList{"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                                     QString::number(kPanelHeight), "--SetDockType", "true"} +
                         look);
    trayer_.start();
    ASSERT_TRUE(trayer_.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kTrayTimeoutMs));
  }

  QProcess trayer_;
};

}  // namespace zq::statusmenutest
