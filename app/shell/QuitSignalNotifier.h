#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace zq {

// Turns SIGTERM and SIGINT into a signal on the main event loop. The signal handler only writes
// the signal number into a pipe (the one thing that is safe there); a socket notifier reads it on
// the main thread, where the quit hand-shake can run. One instance per process.
class QuitSignalNotifier : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignalNotifier(QObject* parent = nullptr);
  ~QuitSignalNotifier() override;  // restores the previous handlers

  // False when the pipe or the handlers could not be set up (the default handlers stay).
  bool isInstalled() const { return installed_; }

 Q_SIGNALS:
  void quitRequested(int signalNumber);

 private:
  void readPipe();

  std::unique_ptr<QSocketNotifier> notifier_;
  bool installed_ = false;
};

}  // namespace zq
