/*
 * Resolves the host application through optional callbacks and passes it to the event sink.
 * Without a tracking function nothing is sent. Without a resolver there is no identifier, and the
 * name falls back to "Current Application".
 */
#include "app/backend/UsageEventReporter.h"

namespace zq {

const QString UsageEventReporter::kCurrentApplicationName = QStringLiteral("Current Application");

UsageEventReporter::UsageEventReporter(TrackEvent trackEvent, ResolveBundleID resolvedBundleID,
                                       DisplayName bundleDisplayName)
    : trackEvent_(std::move(trackEvent)),
      resolvedBundleID_(std::move(resolvedBundleID)),
      bundleDisplayName_(std::move(bundleDisplayName)) {}

void UsageEventReporter::send(const QString& event, const QMap<QString, QString>& properties) const {
  if (!trackEvent_) return;
  // Each call asks the resolver afresh, so send queries it twice per event.
  const auto resolve = [this]() -> std::optional<QString> {
    return resolvedBundleID_ ? resolvedBundleID_() : std::nullopt;
  };
  // The identifier and the name are resolved separately, as every usage event does: the name
  // follows whatever the second resolution finds.
  const std::optional<QString> hostBundleId = resolve();
  QString hostName = kCurrentApplicationName;
  if (const std::optional<QString> named = resolve()) {
    // Without a display-name function, the bundle identifier itself serves as the name.
    hostName = bundleDisplayName_ ? bundleDisplayName_(*named) : *named;
  }
  trackEvent_(event, properties, hostBundleId, hostName);
}

UsageEventReporter::Host UsageEventReporter::host() const {
  // Unlike send, host resolves once, so its identifier and its name always come from the same
  // answer.
  Host host{resolvedBundleID_ ? resolvedBundleID_() : std::nullopt, kCurrentApplicationName};
  if (host.bundleId) host.name = bundleDisplayName_ ? bundleDisplayName_(*host.bundleId) : *host.bundleId;
  return host;
}

}  // namespace zq
