/*
 * Wraps the xdotool command line for tests in a live X session. Each query runs one process and
 * returns its trimmed output, which the helpers turn into window ids, geometry or a click.
 * settle() keeps this program's event loop running meanwhile.
 */
#include "tests/support/X11TestSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace zq::testsupport {

namespace {
// How often settle() serves the event loop.
constexpr int kSettleSliceMs = 10;
}  // namespace

QString xdotoolOutput(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  // A time-out gives an empty string. A command that exits with an error still returns whatever it
  // printed.
  if (!process.waitForFinished(kXdotoolQueryTimeoutMs)) return {};
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString activeWindow() { return xdotoolOutput({QStringLiteral("getactivewindow")}); }

QString windowOfProcess(qint64 pid) {
  // Several windows give one id per line, and the last is taken. Empty output gives an empty
  // string.
  return xdotoolOutput({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--pid"), QString::number(pid)})
      .split('\n')
      .last();
}

QRect windowGeometry(const QString& window) {
  // Keys missing from the output stay 0, so a failed query gives an empty rect at 0,0. For
  // example, "WIDTH=640" becomes 640 through mid(6).
  int x = 0, y = 0, w = 0, h = 0;
  for (const QString& line :
       xdotoolOutput({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split('\n')) {
    if (line.startsWith(QLatin1String("X="))) x = line.mid(2).toInt();
    if (line.startsWith(QLatin1String("Y="))) y = line.mid(2).toInt();
    if (line.startsWith(QLatin1String("WIDTH="))) w = line.mid(6).toInt();
    if (line.startsWith(QLatin1String("HEIGHT="))) h = line.mid(7).toInt();
  }
  return {x, y, w, h};
}

void clickAt(QPoint point) {
  xdotoolOutput({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
  // The click lands wherever the pointer is, since the result of the move is not checked.
  xdotoolOutput({QStringLiteral("click"), QStringLiteral("1")});
}

void settle(std::chrono::milliseconds time) {
  QDeadlineTimer deadline(time);
  while (!deadline.hasExpired()) {
    // Each slice handles events for up to 10 ms, then sleeps 1 ms so an idle loop does not spin.
    // The deadline is checked only between slices.
    QCoreApplication::processEvents(QEventLoop::AllEvents, kSettleSliceMs);
    QThread::msleep(1);
  }
}

}  // namespace zq::testsupport
