#pragma once

namespace zq {

// What the shell asks of the activity window: show it (in front and focused, or behind without
// focus), take it off screen without closing it, and whether it is on screen.
class ActivityWindowPresenter {
 public:
  virtual ~ActivityWindowPresenter() = default;
  virtual void show(bool activate) = 0;
  // Not a close: the saved activation policy stays saved.
  virtual void orderOut() = 0;
  virtual bool isVisible() const = 0;
};

}  // namespace zq
