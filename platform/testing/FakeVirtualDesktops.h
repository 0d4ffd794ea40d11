/*
 * Keeps QPointer references to the windows put on every desktop; isOnAllDesktops answers by
 * finding the window among them.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/desktop/VirtualDesktops.h"

namespace zq::platform::testing {

// Records the windows put on every desktop.
class FakeVirtualDesktops final : public VirtualDesktops {
 public:
  void showOnAllDesktops(QWidget& window) override { windows << &window; }
  // A destroyed window's entry turns null and no longer matches.
  bool isOnAllDesktops(const QWidget* window) const { return windows.contains(const_cast<QWidget*>(window)); }

  QList<QPointer<QWidget>> windows;
};

}  // namespace zq::platform::testing
