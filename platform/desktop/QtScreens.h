#pragma once

#include "platform/desktop/Screens.h"

namespace zq::platform {

// The displays as Qt knows them; the primary screen is the main one.
class QtScreens final : public Screens {
 protected:
  QList<QtScreen> qtScreens() const override;
  QPointF qtCursorPosition() const override;
};

}  // namespace zq::platform
