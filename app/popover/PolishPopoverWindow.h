#pragma once

#include <QWidget>

#include "app/popover/PolishPopoverView.h"

namespace zq {

// The panel that holds the polish bar: a top-level window the platform configures as a floating
// panel that never takes the focus.
class PolishPopoverWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PolishPopoverWindow(PolishPopoverView::Actions actions);

  PolishPopoverView* view() const { return view_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PolishPopoverView* view_;
};

}  // namespace zq
