#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

#include "platform/desktop/NetworkPath.h"
#include "platform/foundation/Scheduler.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace zq {

// Whether the backend can be reached, as two flags kept on the main thread: the system's network
// path, and a recent-offline mark set by a failed probe, an unsatisfied path or an offline
// request failure, and cleared by their successes. A probe fetches a small page every 5 s.
class NetworkStatusMonitor final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isPathOnline READ isPathOnline WRITE setPathOnline NOTIFY changed)
  Q_PROPERTY(bool hasRecentOfflineError READ hasRecentOfflineError WRITE setHasRecentOfflineError NOTIFY changed)

 public:
  static constexpr platform::Millis kProbeInterval{5000};
  static constexpr platform::Millis kProbeTimeout{4000};
  static constexpr int kReachableStatusMin = 200;
  static constexpr int kReachableStatusMax = 399;
  // The local backend serves the probe page in the "dev" environment.
  static constexpr const char* kDevProbeUrl = "http://localhost:4000/hotspot-detect.html";

  // probeUrl is asked before every probe, so a change of environment takes effect on the next one.
  // All three ports must outlive the monitor. Starts the path updates and the probe timer.
  NetworkStatusMonitor(platform::Scheduler& scheduler, platform::NetworkPath& path, QNetworkAccessManager& network,
                       std::function<QUrl()> probeUrl, QObject* parent = nullptr);
  ~NetworkStatusMonitor() override;

  // The one instance, made on first use from Platform::current() and the Qt network path. Main
  // thread only.
  static NetworkStatusMonitor& shared();
  // True when the shared monitor has no path or a recent offline error.
  static bool isOffline();
  // The probe page of an environment (raw value "dev", "qa", "staging", "prod").
  static QUrl probeUrlForEnvironment(const QString& environment);

  bool isPathOnline() const { return isPathOnline_; }
  bool hasRecentOfflineError() const { return hasRecentOfflineError_; }
  bool isOfflineNow() const { return !isPathOnline_ || hasRecentOfflineError_; }
  bool isProbeInFlight() const;

  // Main thread only. Observers hear `changed` after a flag took a new value.
  void setPathOnline(bool online);
  void setHasRecentOfflineError(bool hasError);

  // Runs one probe now unless one is outstanding (the timer calls this every 5 s).
  void probe();

 signals:
  void changed();

 private:
  void handlePathUpdate(platform::NetworkPath::Status status);
  void finishProbe(QNetworkReply* reply);

  platform::Scheduler& scheduler_;
  platform::NetworkPath& path_;
  QNetworkAccessManager& network_;
  std::function<QUrl()> probeUrl_;
  bool isPathOnline_ = true;
  bool hasRecentOfflineError_ = false;
  platform::WorkItemRef probeTimer_;
  platform::WorkItemRef probeDeadline_;
  QPointer<QNetworkReply> probeReply_;
  // Path updates may come from another thread; the hand-over checks this before touching us.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zq
