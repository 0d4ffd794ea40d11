#include "app/accessibility/HostClassification.h"

namespace zq {

HostClassification HostClassification::hostile(HostileHostGuidance guidance) {
  return HostClassification(Kind::hostile, std::move(guidance));
}

QString HostClassification::logDescription() const {
  switch (kind_) {
    case Kind::hostile:
      return QStringLiteral("hostile[") + guidance_->logLabel + QLatin1Char(']');
    case Kind::friendly:
      return QStringLiteral("friendly");
    case Kind::unknown:
      break;
  }
  return QStringLiteral("unknown");
}

}  // namespace zq
