// The usage-event side of BackendAPI: the entry every sender calls, the enable rule, the
// developer toggle, and the dispatcher that delivers the events.
#include <QUuid>

#include "app/backend/BackendAPI.h"
#include "app/backend/BackendEnvironment.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "app/backend/TransportError.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Preferences.h"

namespace zq {
namespace {

QString apiBaseURLText(const platform::Preferences& preferences) {
  QUrl url = BackendEnvironment::baseURL(preferences);
  QString path = url.path();
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  url.setPath(path + QStringLiteral("api"));
  return url.toString();
}

}  // namespace

// Creates the dispatcher on first call and returns that same instance on every later call. The
// sender's base-URL closure calls BackendEnvironment::baseURL each time it runs, so it follows the
// preference and any test override at send time.
ActivityTelemetryDispatcher& BackendAPI::activityTelemetry() {
  if (!activityTelemetry_) {
    // The closures hold the ports, not this object: a post may finish after the client is gone.
    NetworkStatusMonitor* explicitMonitor = monitor_;
    platform::Preferences* preferences = &preferences_;
    // Uses the injected monitor when one was given, else NetworkStatusMonitor::shared(). The
    // choice is made each time a closure runs.
    auto monitorFor = [explicitMonitor]() -> NetworkStatusMonitor& {
      return explicitMonitor != nullptr ? *explicitMonitor : NetworkStatusMonitor::shared();
    };
    auto sender = ActivityTelemetryDispatcher::httpSender(
        network(), scheduler_, [preferences]() { return BackendEnvironment::baseURL(*preferences); },
        [monitorFor](QNetworkReply::NetworkError code, const QString& message) {
          // Classifies a failed post with isOfflineError. It combines the network error code and
          // message with the monitor's current path state.
          return isOfflineError(TransportError{code, message, monitorFor().isPathOnline()});
        });
    // Each offline outcome the dispatcher reports is written to the monitor's recent-offline flag.
    activityTelemetry_ = std::make_unique<ActivityTelemetryDispatcher>(
        scheduler_, std::move(sender), [monitorFor](bool offline) { monitorFor().setHasRecentOfflineError(offline); });
  }
  return *activityTelemetry_;
}

void BackendAPI::trackEvent(const QString& event, const QMap<QString, QString>& properties,
                            const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
  // With reporting off, the event is dropped after one log line naming the event, the environment
  // and the API base.
  if (!isTelemetryEnabled()) {
    printLine(QStringLiteral("[ZQ-Mac][Telemetry] Skipping event because local telemetry is disabled event=") + event +
              QStringLiteral(" env=") + BackendEnvironment::current(preferences_).rawValue() +
              QStringLiteral(" apiBaseURL=") + apiBaseURLText(preferences_));
    return;
  }
  ActivityEventDTO payload;
  payload.client = makeClientMetadataDTO(ClientMetadata::current(preferences_), hostBundleId, hostName);
  payload.properties = properties;
  // These host keys and "userId" are inserted after the caller's properties, so they replace any
  // caller entries with the same names.
  if (hostName) payload.properties.insert(QStringLiteral("hostName"), *hostName);
  if (hostBundleId) payload.properties.insert(QStringLiteral("hostBundleId"), *hostBundleId);
  payload.properties.insert(QStringLiteral("userId"), payload.client.installId);
  // Each call gets a fresh UUID, written without braces and upper-cased.
  payload.eventId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  // ISO 8601 in UTC with whole seconds and "Z".
  payload.queuedAt = scheduler_.wallNow().toUTC().toString(Qt::ISODate);
  payload.event = event;

  // Getting the dispatcher here creates it on the calling thread when needed. The scheduled task
  // then only enqueues the already-built payload.
  ActivityTelemetryDispatcher* dispatcher = &activityTelemetry();
  scheduler_.async([dispatcher, payload = std::move(payload)]() mutable { dispatcher->enqueue(std::move(payload)); });
}

bool BackendAPI::isTelemetryEnabled() const {
  const BackendEnvironment environment = BackendEnvironment::current(preferences_);
  // staging and prod always report. dev and qa follow the preference, which counts as on while
  // unset.
  if (environment == BackendEnvironment::staging || environment == BackendEnvironment::prod) return true;
  return preferences_.boolValue(QString::fromUtf8(kLocalTelemetryReportingKey)).value_or(true);
}

void BackendAPI::setLocalTelemetryReportingEnabled(bool enabled, const std::optional<QString>& hostBundleId,
                                                   const std::optional<QString>& hostName) {
  const QString key = QString::fromUtf8(kLocalTelemetryReportingKey);
  // In prod the preference is pinned to true and no toggle event is sent.
  if (BackendEnvironment::current(preferences_) == BackendEnvironment::prod) {
    preferences_.setBool(key, true);
    return;
  }
  // Returns when the request matches the current state, so repeated toggles send no duplicate
  // events.
  if (enabled == isTelemetryEnabled()) return;
  const QMap<QString, QString> properties{
      {QStringLiteral("source"), QStringLiteral("status_item")},
      {QStringLiteral("surface"), QStringLiteral("action_menu.more.developer_tools")},
      {QStringLiteral("control"), QStringLiteral("local_telemetry_reporting")},
      {QStringLiteral("control_type"), QStringLiteral("toggle")},
      {QStringLiteral("state"), enabled ? QStringLiteral("on") : QStringLiteral("off")},
  };
  if (enabled) {
    // The preference is set before tracking, so that in dev or qa trackEvent sees reporting on and
    // does not skip the turn-on event.
    preferences_.setBool(key, true);
    trackEvent(QStringLiteral("telemetry_reporting_turned_on"), properties, hostBundleId, hostName);
  } else {
    // Sent while reporting is still on, so the switch-off itself is reported.
    trackEvent(QStringLiteral("telemetry_reporting_turned_off"), properties, hostBundleId, hostName);
    preferences_.setBool(key, false);
  }
}

}  // namespace zq
