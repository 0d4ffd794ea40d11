/*
 * Runs one test editor as a child process and keeps track of what it prints. start() builds the
 * host's command line from the options, launches it, and then waits for the host to print "ready".
 * Output that arrives after that line stays in output_ for outputLines(). The destructor stops the
 * child, first politely and then by force. waitUntil alternates between serving the Qt event loop
 * and 10 ms sleeps, so queued events are delivered while a test waits.
 */
#include "tests/integration/hosts/HostProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zq::testsupport {

namespace {
constexpr std::chrono::milliseconds kPollInterval{10};
constexpr std::chrono::milliseconds kStopTimeout{3000};
}  // namespace

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (true) {
    // Events are served before each check, so signals and pipe reads that are already queued
    // count. The predicate therefore runs at least once, even with a zero time-out.
    QCoreApplication::processEvents(QEventLoop::AllEvents, int(kPollInterval.count()));
    if (predicate()) return true;
    // The time-out is checked only after the predicate, so a condition met on the last poll still
    // wins. The wait can overrun the time-out by one interval.
    if (timer.elapsed() > timeout.count()) return false;
    QThread::msleep(kPollInterval.count());
  }
}

HostProcess::~HostProcess() {
  // Nothing needs stopping when the host never started or has already exited.
  if (process_.state() == QProcess::NotRunning) return;
  // The host first gets a terminate request and 3 s to exit; it is killed only if it does not
  // finish in that time.
  process_.terminate();
  if (!process_.waitForFinished(int(kStopTimeout.count()))) {
    process_.kill();
    process_.waitForFinished(int(kStopTimeout.count()));
  }
}

bool HostProcess::start(Toolkit toolkit, const Options& options) {
  // Example: single "ab", multi "x", focus Multi and selection {1,2} give "--single ab --multi x
  // --focus multi --select 1,2", followed by any extra arguments.
  QStringList arguments = {"--single",    options.single, "--multi",
                           options.multi, "--focus",      options.focus == Field::Multi ? "multi" : "single"};
  if (options.selection)
    arguments << "--select" << QStringLiteral("%1,%2").arg(options.selection->location).arg(options.selection->length);
  arguments << extraArguments_;
  if (toolkit == Toolkit::Qt) {
    process_.setProgram(QStringLiteral(ZQ_QT_EDITOR_HOST));
    // Qt 6.4 connects straight to a bus named in AT_SPI_BUS_ADDRESS and then never registers
    // with the registry; without it, it asks the session bus and registers as desktops expect.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    process_.setProcessEnvironment(environment);
  } else {
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    // The GTK hosts run under python3, so the script path goes first, ahead of all host options.
    arguments.prepend(toolkit == Toolkit::Gtk4 ? QStringLiteral(ZQ_GTK4_EDITOR_HOST)
                                               : QStringLiteral(ZQ_GTK_EDITOR_HOST));
  }
  process_.setArguments(arguments);
  process_.start();
  if (!process_.waitForStarted(int(kStartTimeout.count()))) return false;
  // Output from an earlier start must not satisfy this start's "ready" check.
  output_.clear();
  const bool shown = waitUntil(
      [this] {
        // A host that exits ends the wait at once; the running-state check on the return then
        // reports the failure.
        if (process_.state() != QProcess::Running) return true;
        output_ += process_.readAllStandardOutput();
        const qsizetype ready = output_.indexOf("ready\n");
        if (ready < 0) return false;
        // This drops everything up to and including "ready\n" (6 bytes). For example,
        // "log\nready\nkey" leaves "key".
        output_.remove(0, ready + 6);
        return true;
      },
      kStartTimeout);
  return shown && process_.state() == QProcess::Running;
}

QString HostProcess::errorOutput() { return QString::fromUtf8(process_.readAllStandardError()); }

QStringList HostProcess::outputLines() {
  output_ += process_.readAllStandardOutput();
  QStringList lines;
  // Only text up to the last newline is split, so a partial trailing line waits for its end.
  // output_ is not consumed, so each call returns every complete line printed since "ready".
  for (const QByteArray& line : output_.left(output_.lastIndexOf('\n') + 1).split('\n'))
    if (!line.isEmpty()) lines << QString::fromUtf8(line);
  return lines;
}

}  // namespace zq::testsupport
