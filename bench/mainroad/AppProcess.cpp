/*
 * Runs the application as a child process with its two output channels merged, splits what it
 * writes into lines stamped with the time each chunk was read, and lets callers search those lines
 * from an index onward. The destructor asks a running child to stop and kills it if it has not
 * stopped within the timeout.
 */
#include "bench/mainroad/AppProcess.h"

#include <algorithm>

namespace zq::bench {

AppProcess::AppProcess() {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // Lines arrive only when the event loop delivers this signal, so the stamps are as fine as the
  // caller's event processing.
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readAvailable(); });
}

AppProcess::~AppProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(kStopTimeoutMs)) {
    process_.kill();
    process_.waitForFinished(kStopTimeoutMs);
  }
}

bool AppProcess::start(const QString& program, const QProcessEnvironment& environment) {
  process_.setProgram(program);
  process_.setProcessEnvironment(environment);
  process_.start();
  return process_.waitForStarted();
}

void AppProcess::readAvailable() {
  // Every line completed by one read shares that read's time; a trailing piece without a newline
  // waits in partial_ and takes the time of the read that completes it.
  const Clock::time_point arrived = Clock::now();
  partial_ += process_.readAllStandardOutput();
  qsizetype end = 0;
  while ((end = partial_.indexOf('\n')) >= 0) {
    lines_.push_back({arrived, partial_.left(end)});
    partial_.remove(0, end + 1);
  }
}

const AppProcess::Line* AppProcess::find(size_t from, const QByteArrayList& needles) const {
  for (size_t i = from; i < lines_.size(); ++i) {
    const QByteArray& text = lines_[i].text;
    if (std::all_of(needles.begin(), needles.end(), [&](const QByteArray& n) { return text.contains(n); }))
      return &lines_[i];
  }
  return nullptr;
}

QByteArray AppProcess::tail(size_t count) const {
  QByteArray text;
  // The loop starts count lines from the end, or at zero when fewer exist, so the unsigned index
  // cannot wrap below zero.
  for (size_t i = lines_.size() > count ? lines_.size() - count : 0; i < lines_.size(); ++i)
    text += lines_[i].text + '\n';
  return text;
}

}  // namespace zq::bench
