#pragma once

#include <QString>
#include <optional>

namespace zq {

// The application a preference operation acts on, and the readable name of an application, as
// the shared trait store answers them (see DesiredWritingTraitStore).
std::optional<QString> resolvedBundleID(const std::optional<QString>& preferredBundleID = std::nullopt);
QString bundleDisplayName(const QString& bundleID);

}  // namespace zq
