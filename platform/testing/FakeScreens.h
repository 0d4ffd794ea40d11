#pragma once

#include "platform/desktop/Screens.h"

namespace zq::platform::testing {

// Displays and a pointer set by the test, in Qt's top-left space like the real ones; the first
// screen added is the main one.
class FakeScreens final : public Screens {
 public:
  void addScreen(const QString& name, const QRect& geometry, const QRect& availableGeometry);
  void addScreen(const QString& name, const QRect& geometry) { addScreen(name, geometry, geometry); }
  void clear() { screens_.clear(); }
  void setCursorTopLeft(QPointF position) { cursor_ = position; }
  // The pointer in the placement space (origin bottom-left of the main screen, y up).
  void setMouseLocation(QPointF location) { cursor_ = toTopLeft(location); }

 protected:
  QList<QtScreen> qtScreens() const override { return screens_; }
  QPointF qtCursorPosition() const override { return cursor_; }

 private:
  QList<QtScreen> screens_;
  QPointF cursor_;
};

}  // namespace zq::platform::testing
