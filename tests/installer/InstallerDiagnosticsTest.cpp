#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "installer/InstallerKit/InstallerDiagnostics.h"
#include "tests/installer/InstallerFixture.h"

namespace zq::installer::testing {
namespace {

QDateTime fixedClock() { return QDateTime(QDate(2025, 3, 4), QTime(9, 15, 30), Qt::UTC); }

TEST(InstallerDiagnostics, RecordsFromTwoThreadsKeepTheirOrderAndLinesStayWhole) {
  QTemporaryDir dir;
  const QString log = dir.path() + "/state/Zenquill/ZenquillInstaller.log";
  InstallerDiagnostics diagnostics(log, fixedClock);
  constexpr int kPerThread = 200;
  auto writer = [&](const QString& who) {
    for (int i = 0; i < kPerThread; ++i) diagnostics.record(QStringLiteral("%1 %2").arg(who).arg(i));
  };
  std::thread other(writer, QStringLiteral("worker"));
  writer(QStringLiteral("main"));
  other.join();
  diagnostics.record("two\nlines");
  ASSERT_TRUE(diagnostics.drain());

  const QStringList lines = readFile(log).split('\n');
  ASSERT_EQ(lines.size(), 2 * kPerThread + 2 + 1);  // the message with a line break spans two, then ""
  int next[2] = {0, 0};
  for (qsizetype i = 0; i < 2 * kPerThread; ++i) {
    ASSERT_TRUE(lines[i].startsWith("[2025-03-04T09:15:30Z] ")) << lines[i].toStdString();
    const QStringList parts = lines[i].mid(23).split(' ');
    const int who = parts[0] == "main" ? 0 : 1;
    EXPECT_EQ(parts[1].toInt(), next[who]++);
  }
  EXPECT_EQ(lines[2 * kPerThread], "[2025-03-04T09:15:30Z] two");
  EXPECT_EQ(lines[2 * kPerThread + 1], "lines");
}

TEST(InstallerDiagnostics, AppendsToAnEarlierRunsLogAndSurvivesAnUnwritableOne) {
  QTemporaryDir dir;
  const QString log = dir.path() + "/ZenquillInstaller.log";
  {
    InstallerDiagnostics first(log, fixedClock);
    first.record("first run");
  }  // destroyed: what was queued is written
  InstallerDiagnostics second(log, fixedClock);
  second.record("second run");
  ASSERT_TRUE(second.drain());
  EXPECT_EQ(readFile(log), "[2025-03-04T09:15:30Z] first run\n[2025-03-04T09:15:30Z] second run\n");

  // A folder where the log should be: records are lost, nothing else happens.
  QDir().mkpath(dir.path() + "/blocked/ZenquillInstaller.log");
  InstallerDiagnostics blocked(dir.path() + "/blocked/ZenquillInstaller.log", fixedClock);
  blocked.record("lost");
  EXPECT_TRUE(blocked.drain());
}

// The real program, with nothing to install: it fails, says so by its status, and the log
// holds the run's last record.
TEST(InstallerProgram, ExitsWithStatusOneAndTheLastRecordWritten) {
  QTemporaryDir dir;
  const QString installer = qEnvironmentVariable("ZQ_BINARY_DIR") + "/installer/zenquill-installer";
  ASSERT_TRUE(QFile::exists(installer));
  const QString copy = dir.path() + "/dist/zenquill-installer";
  QDir().mkpath(dir.path() + "/dist");
  QFile::copy(installer, copy);
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", dir.path() + "/home");
  environment.insert("XDG_STATE_HOME", dir.path() + "/state");
  environment.insert("XDG_CONFIG_HOME", dir.path() + "/config");
  environment.insert("XDG_RUNTIME_DIR", dir.path() + "/run");
  QDir().mkpath(dir.path() + "/run");
  QFile::setPermissions(dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  environment.insert("ZQ_INSTALLER_SYSTEM_PREFIX", dir.path() + "/opt");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(environment);
  process.start(copy, {});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(
      process.readAllStandardOutput().contains("Installation failed: Zenquill.app payload could not be located."));
  const QStringList records =
      readFile(dir.path() + "/state/Zenquill/ZenquillInstaller.log").split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(records.isEmpty());
  EXPECT_TRUE(records.first().endsWith("] InstallerWorkflow.run() called"));
  EXPECT_TRUE(records.last().endsWith("] copyApplication() failed: payload not found")) << records.last().toStdString();
}

}  // namespace
}  // namespace zq::installer::testing
