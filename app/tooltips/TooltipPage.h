#pragma once

#include <QString>
#include <QUuid>
#include <optional>

#include "app/tooltips/TooltipAnchorID.h"

namespace zq {

// One page of a guided tour: a bold title, the text under it and the control it points at.
// Every page built gets a fresh identity, so two pages built from the same texts differ.
struct TooltipPage {
  QUuid id = QUuid::createUuid();
  QString title;
  QString body;
  std::optional<TooltipAnchorID> anchorID;  // none: the page points at nothing in particular

  bool operator==(const TooltipPage&) const = default;
};

}  // namespace zq
