#pragma once

#include <QWidget>

#include "app/popover/PolishPopoverControlsView.h"

namespace zq {

// The panel that holds the controls card, shown above the bar's panel; it never takes the focus.
class PolishPopoverControlsWindow : public QWidget {
  Q_OBJECT

 public:
  PolishPopoverControlsWindow(platform::Preferences& preferences, platform::Scheduler& scheduler,
                              PolishPopoverControlsView::Actions actions);

  PolishPopoverControlsView* view() const { return view_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PolishPopoverControlsView* view_;
};

}  // namespace zq
