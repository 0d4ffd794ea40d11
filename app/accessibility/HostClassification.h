#pragma once

#include <QString>
#include <optional>

#include "app/accessibility/HostileHostGuidance.h"

namespace zq {

// The class of the application the person is working in. Only `hostile` carries guidance.
class HostClassification {
 public:
  enum class Kind { hostile, friendly, unknown };

  static HostClassification hostile(HostileHostGuidance guidance);
  static HostClassification friendly() { return HostClassification(Kind::friendly, std::nullopt); }
  static HostClassification unknown() { return HostClassification(Kind::unknown, std::nullopt); }

  Kind kind() const { return kind_; }
  bool isHostile() const { return kind_ == Kind::hostile; }
  // Present exactly for a hostile host.
  const std::optional<HostileHostGuidance>& guidance() const { return guidance_; }

  // "unknown", "friendly" or "hostile[<logLabel>]".
  QString logDescription() const;

  bool operator==(const HostClassification&) const = default;

 private:
  HostClassification(Kind kind, std::optional<HostileHostGuidance> guidance)
      : kind_(kind), guidance_(std::move(guidance)) {}

  Kind kind_;
  std::optional<HostileHostGuidance> guidance_;
};

}  // namespace zq
