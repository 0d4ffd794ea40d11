#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace zq {

// What to tell the person about a host application whose text cannot be read reliably.
struct HostileHostGuidance {
  QString displayName;  // the host's name for people
  QString alertTitle;
  QString alertMessage;
  std::optional<QUrl> helpURL;  // offered as "Learn More" when present
  QString logLabel;             // short label for log lines

  bool operator==(const HostileHostGuidance&) const = default;
};

}  // namespace zq
