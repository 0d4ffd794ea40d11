/*
 * Appends screens in call order, so the first one added stays the main one.
 */
#include "platform/testing/FakeScreens.h"

namespace zq::platform::testing {

void FakeScreens::addScreen(const QString& name, const QRect& geometry, const QRect& availableGeometry) {
  screens_ << QtScreen{name, geometry, availableGeometry};
}

}  // namespace zq::platform::testing
