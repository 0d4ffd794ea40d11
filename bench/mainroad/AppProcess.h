#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QProcess>
#include <QProcessEnvironment>
#include <vector>

#include "bench/mainroad/X11Probe.h"

namespace zq::bench {

// The real application as a child process whose output is read line by line and every line
// stamped the moment it arrives here, so log lines serve as time marks of its steps.
class AppProcess {
 public:
  struct Line {
    Clock::time_point arrived;
    QByteArray text;
  };
  // How long the application may take to stop once asked.
  static constexpr int kStopTimeoutMs = 3000;

  AppProcess();
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  bool start(const QString& program, const QProcessEnvironment& environment);
  bool isRunning() const { return process_.state() == QProcess::Running; }
  qint64 pid() const { return process_.processId(); }

  // Lines read so far; an index into them marks "from now on" for the searches below.
  size_t lineCount() const { return lines_.size(); }
  // The first line at or after `from` that contains every one of `needles`.
  const Line* find(size_t from, const QByteArrayList& needles) const;
  // The first line read (indices of found lines are their distance from it).
  const Line* first() const { return lines_.data(); }
  // The last lines read, for a failure report (the application logs no user text).
  QByteArray tail(size_t count) const;

 private:
  void readAvailable();

  QProcess process_;
  QByteArray partial_;
  std::vector<Line> lines_;
};

}  // namespace zq::bench
