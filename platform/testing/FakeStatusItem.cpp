/*
 * Pop-ups hold their menu through a QPointer, so a menu deleted later reads as null.
 */
#include "platform/testing/FakeStatusItem.h"

#include <QMenu>

namespace zq::platform::testing {

void FakeStatusItem::popUp(QMenu& menu, const QPoint& topLeft) {
  popUps_.push_back({&menu, topLeft});
  if (showsMenus) menu.popup(topLeft);
}

}  // namespace zq::platform::testing
