#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

#include "app/accessibility/CapturedText.h"
#include "app/accessibility/HostClassification.h"

namespace zq {

// Ties together the attempts of one polish request to read the selection: names them in the log,
// carries the host's class, and makes the clipboard copy (which disturbs the pasteboard and sends
// a keystroke to the host) run at most once, keeping its result for later attempts.
// Shared by reference and touched on the main thread only.
class CaptureActivationContext {
 public:
  CaptureActivationContext(std::optional<QString> bundleIdentifier, std::optional<QString> appName,
                           HostClassification classification, QDateTime startedAt);

  const QUuid id;
  const QDateTime startedAt;
  const std::optional<QString> bundleIdentifier;
  const std::optional<QString> appName;
  const HostClassification classification;

  bool clipboardFallbackIssued = false;
  std::optional<CapturedText> clipboardFallbackResult;
  bool fallbackHintShown = false;
  bool fallbackLogIssued = false;
  std::optional<QDateTime> fallbackTimestamp;

  // The id in its canonical 36-character upper-case form, as every capture log line prints it.
  QString idString() const;
};

using CaptureActivationContextRef = std::shared_ptr<CaptureActivationContext>;

}  // namespace zq
