#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "platform/desktop/ProcProcessTable.h"
#include "tests/support/QtPrinters.h"

namespace zq::platform {
namespace {

TEST(ProcProcessTable, SeesThisProcessWithItsProgramAndStartTime) {
  ProcProcessTable table;
  const auto self = table.process(table.ownPid());
  ASSERT_TRUE(self);
  EXPECT_EQ(self->executable, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
  EXPECT_GT(self->startTime, 0u);
  const QList<ProcessInfo> all = table.userProcesses();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const ProcessInfo& p) { return p == *self; }));
}

TEST(ProcProcessTable, SignalsOnlyTheProcessItWasGiven) {
  // A child that waits on its input until it is signalled.
  QProcess child;
  child.start(QStringLiteral("cat"), {});
  ASSERT_TRUE(child.waitForStarted());
  ProcProcessTable table;
  auto noted = table.process(child.processId());
  ASSERT_TRUE(noted);

  // The same pid with another start time stands for a reused pid: it is spared.
  ProcessInfo impostor = *noted;
  impostor.startTime += 1;
  EXPECT_FALSE(table.signal(impostor, ProcessTable::Signal::Kill));
  EXPECT_EQ(child.state(), QProcess::Running);

  EXPECT_TRUE(table.signal(*noted, ProcessTable::Signal::Terminate));
  ASSERT_TRUE(child.waitForFinished(10000));
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  EXPECT_FALSE(table.process(noted->pid));
}

}  // namespace
}  // namespace zq::platform
