/*
 * Runs one xdotool command as a child process and checks that it finished and exited with 0.
 */
#include "tests/support/Xdotool.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace zq::testsupport {

void xdotool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  // ASSERT_* returns only from this function, so the calling test goes on after a failure here.
  ASSERT_TRUE(process.waitForFinished(kXdotoolTimeoutMs)) << arguments.join(' ').toStdString();
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

}  // namespace zq::testsupport
