/*
 * Runs work on the thread that owns context_, a private QObject, by posting queued calls and
 * single-shot timers to it. Deleting that object in the destructor discards the timers and queued
 * calls still bound to it.
 */
#include "platform/foundation/QtScheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace zq::platform {

QtScheduler::QtScheduler() : context_(new QObject()) { clock_.start(); }

QtScheduler::~QtScheduler() { delete context_; }

void QtScheduler::async(std::function<void()> fn) {
  QMetaObject::invokeMethod(context_, std::move(fn), Qt::QueuedConnection);
}

WorkItemRef QtScheduler::after(Millis delay, std::function<void()> fn) {
  auto item = std::make_shared<WorkItem>();
  auto arm = [this, item, delay, fn = std::move(fn)]() mutable {
    // Negative delays become zero. The cancel flag is read when the timer fires, so cancelling
    // stops only work that has not yet run.
    QTimer::singleShot(std::max<qint64>(0, delay.count()), Qt::PreciseTimer, context_, [item, fn = std::move(fn)]() {
      if (!item->isCancelled()) fn();
    });
  };
  // The timer is started from the context's thread; from any other thread the arming is queued
  // there first.
  if (QThread::currentThread() == context_->thread()) {
    arm();
  } else {
    QMetaObject::invokeMethod(context_, std::move(arm), Qt::QueuedConnection);
  }
  return item;
}

void QtScheduler::spinFor(Millis duration) {
  QEventLoop loop;
  // A nested loop that serves every event, timers and queued calls included, until its own timer
  // quits it.
  QTimer::singleShot(std::max<qint64>(0, duration.count()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::AllEvents);
}

Millis QtScheduler::now() const { return Millis(clock_.elapsed()); }

QDateTime QtScheduler::wallNow() const { return QDateTime::currentDateTimeUtc(); }

}  // namespace zq::platform
