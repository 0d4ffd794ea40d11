#pragma once

#include "app/ui/IconButton.h"

namespace zq {

// The shared symbol button with its symbol turned a quarter turn, so the ellipsis dots stand
// vertically; everything else (hover, active state, action) is the IconButton's.
class VerticalEllipsisButton : public IconButton {
  Q_OBJECT

 public:
  VerticalEllipsisButton(bool isActive, const DynamicColor& foregroundColor, int size, std::function<void()> action,
                         QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zq
