/*
 * Keeps two offline flags current from two sources: network path updates, moved onto the main
 * thread through the scheduler, and a periodic HTTP probe whose result sets or clears the
 * recent-offline mark. At most one probe reply is outstanding at a time. Its time-out is a
 * scheduler work item that aborts the reply, and the aborted reply then finishes through the same
 * handler as any answer. A shared liveness token lets late path updates and timer fires see that
 * the monitor is gone.
 */
#include "app/backend/NetworkStatusMonitor.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "app/backend/BackendEnvironment.h"
#include "platform/desktop/QtNetworkPath.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/foundation/Platform.h"

namespace zq {

NetworkStatusMonitor::NetworkStatusMonitor(platform::Scheduler& scheduler, platform::NetworkPath& path,
                                           QNetworkAccessManager& network, std::function<QUrl()> probeUrl,
                                           QObject* parent)
    : QObject(parent), scheduler_(scheduler), path_(path), network_(network), probeUrl_(std::move(probeUrl)) {
  // The callbacks hold only a weak reference. Once the destructor resets alive_, lock() yields
  // null and queued work is dropped without touching this object.
  std::weak_ptr<bool> weakAlive = alive_;
  platform::Scheduler* scheduler_ptr = &scheduler_;
  path_.start([this, weakAlive, scheduler_ptr](platform::NetworkPath::Status status) {
    // Updates may arrive on any thread; the flags change only on the main thread.
    scheduler_ptr->async([this, weakAlive, status]() {
      if (weakAlive.lock()) handlePathUpdate(status);
    });
  });
  probeTimer_ = scheduler_.every(kProbeInterval, [this, weakAlive]() {
    if (weakAlive.lock()) probe();
  });
}

NetworkStatusMonitor::~NetworkStatusMonitor() {
  *alive_ = false;
  alive_.reset();
  path_.cancel();
  if (probeTimer_) probeTimer_->cancel();
  if (probeDeadline_) probeDeadline_->cancel();
  if (probeReply_) {
    // Disconnected before abort, because abort emits finished, which would otherwise run
    // finishProbe on a monitor being destroyed.
    probeReply_->disconnect(this);
    probeReply_->abort();
    probeReply_->deleteLater();
  }
}

NetworkStatusMonitor& NetworkStatusMonitor::shared() {
  // Never released: path updates and probes run for the whole life of the process.
  static NetworkStatusMonitor* instance = [] {
    auto* path = new platform::QtNetworkPath();
    auto* network = new QNetworkAccessManager();
    auto probeUrl = []() { return probeUrlForEnvironment(BackendEnvironment::current().rawValue()); };
    return new NetworkStatusMonitor(*platform::Platform::current().scheduler, *path, *network, probeUrl);
  }();
  return *instance;
}

bool NetworkStatusMonitor::isOffline() { return shared().isOfflineNow(); }

bool NetworkStatusMonitor::isProbeInFlight() const { return !probeReply_.isNull(); }

QUrl NetworkStatusMonitor::probeUrlForEnvironment(const QString& environment) {
  if (environment == QStringLiteral("dev")) return QUrl(QString::fromUtf8(kDevProbeUrl));
  return QUrl(QString::fromUtf8(platform::BuildInfo::kProbeUrl));
}

void NetworkStatusMonitor::setPathOnline(bool online) {
  if (isPathOnline_ == online) return;
  isPathOnline_ = online;
  emit changed();
}

void NetworkStatusMonitor::setHasRecentOfflineError(bool hasError) {
  if (hasRecentOfflineError_ == hasError) return;
  hasRecentOfflineError_ = hasError;
  emit changed();
}

void NetworkStatusMonitor::handlePathUpdate(platform::NetworkPath::Status status) {
  // A satisfied path sets the path online and clears the mark. Any other status takes the path
  // offline and sets the mark. Each setter emits changed on its own, so one update can emit twice.
  const bool satisfied = status == platform::NetworkPath::Status::Satisfied;
  setPathOnline(satisfied);
  setHasRecentOfflineError(!satisfied);
}

void NetworkStatusMonitor::probe() {
  if (probeReply_) return;  // a fire that meets an outstanding probe is skipped
  QNetworkRequest request(probeUrl_());
  QNetworkReply* reply = network_.get(request);
  probeReply_ = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply]() { finishProbe(reply); });
  // The time-out runs on the scheduler so it follows virtual time in tests.
  QPointer<QNetworkReply> guarded = reply;
  // If the reply has already finished and been deleted, the QPointer is null and nothing happens.
  probeDeadline_ = scheduler_.after(kProbeTimeout, [guarded]() {
    if (guarded && guarded->isRunning()) guarded->abort();
  });
}

void NetworkStatusMonitor::finishProbe(QNetworkReply* reply) {
  if (probeDeadline_) probeDeadline_->cancel();
  probeDeadline_.reset();
  // A reply without an HTTP status reads as 0 and counts as unreachable. A 204 or a 301 counts as
  // reachable, while a 404 or a 500 does not. A time-out abort also arrives here, carrying an
  // error, so it sets the mark.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool reachable =
      reply->error() == QNetworkReply::NoError && status >= kReachableStatusMin && status <= kReachableStatusMax;
  reply->deleteLater();
  probeReply_ = nullptr;
  setHasRecentOfflineError(!reachable);
}

}  // namespace zq
