#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace zq {

// Stand-in for the guided-tooltip anchor registry until guided tooltips exist: keeps, per anchor
// identifier, a function that tells where the anchor is on screen now (nothing when unknown).
class TooltipAnchorRegistryStandIn {
 public:
  using RectProvider = std::function<std::optional<QRect>()>;

  static inline const QString kMenuBarStatusItem = QStringLiteral("menuBarStatusItem");

  void registerAnchor(const QString& anchorID, RectProvider provider) { anchors[anchorID] = std::move(provider); }

  std::map<QString, RectProvider> anchors;
};

}  // namespace zq
