/*
 * Tests InstallerDiagnostics, which is given a log path and a clock, queues lines through record()
 * and writes them out on drain() or on destruction. One case checks that records from two threads
 * interleave while each thread keeps its own order and gets the timestamp prefix, and that a
 * message with a line break continues on an unprefixed line. The other checks that a second
 * instance appends to the first run's log, and that a folder at the log path still lets drain()
 * answer true.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "installer/InstallerKit/InstallerDiagnostics.h"
#include "tests/installer/InstallerFixture.h"

namespace zq::installer::testing {
namespace {

// A fixed instant, so every line carries the same prefix and can be compared exactly.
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
  // 400 thread lines, plus the two lines of "two\nlines", plus the empty piece after the final
  // newline: 403.
  ASSERT_EQ(lines.size(), 2 * kPerThread + 2 + 1);  // the message with a line break spans two, then ""
  int next[2] = {0, 0};
  for (qsizetype i = 0; i < 2 * kPerThread; ++i) {
    ASSERT_TRUE(lines[i].startsWith("[2025-03-04T09:15:30Z] ")) << lines[i].toStdString();
    // The prefix "[2025-03-04T09:15:30Z] " is 23 characters: the bracket, the 20-character stamp,
    // then "] ".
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
  // An unwritable log loses its records, yet drain() still reports true.
  EXPECT_TRUE(blocked.drain());
}

}  // namespace
}  // namespace zq::installer::testing
