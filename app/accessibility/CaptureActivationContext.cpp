#include "app/accessibility/CaptureActivationContext.h"

namespace zq {

CaptureActivationContext::CaptureActivationContext(std::optional<QString> bundleIdentifier,
                                                   std::optional<QString> appName, HostClassification classification,
                                                   QDateTime startedAt)
    : id(QUuid::createUuid()),
      startedAt(std::move(startedAt)),
      bundleIdentifier(std::move(bundleIdentifier)),
      appName(std::move(appName)),
      classification(std::move(classification)) {}

QString CaptureActivationContext::idString() const { return id.toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace zq
