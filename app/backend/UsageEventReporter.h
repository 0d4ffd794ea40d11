#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace zq {

// Sends a usage event attributed to the application the person is working in: the resolved
// bundle identifier (none preferred) and that application's display name, or "Current
// Application" when no identifier resolves. Missing functions send nothing or resolve nothing.
class UsageEventReporter {
 public:
  using TrackEvent =
      std::function<void(const QString& event, const QMap<QString, QString>& properties,
                         const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName)>;
  using ResolveBundleID = std::function<std::optional<QString>()>;
  using DisplayName = std::function<QString(const QString& bundleID)>;

  static const QString kCurrentApplicationName;  // "Current Application"

  // The application the person works in, resolved once: its identifier (none when nothing
  // resolves) and its display name, or "Current Application" without an identifier.
  struct Host {
    std::optional<QString> bundleId;
    QString name;
    bool operator==(const Host&) const = default;
  };

  UsageEventReporter() = default;
  UsageEventReporter(TrackEvent trackEvent, ResolveBundleID resolvedBundleID, DisplayName bundleDisplayName);

  void send(const QString& event, const QMap<QString, QString>& properties) const;
  Host host() const;

 private:
  TrackEvent trackEvent_;
  ResolveBundleID resolvedBundleID_;
  DisplayName bundleDisplayName_;
};

}  // namespace zq
