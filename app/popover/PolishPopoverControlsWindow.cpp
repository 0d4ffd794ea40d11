/*
 * Holds the controls view as the only child of a top-level widget, passing on the preferences,
 * scheduler and owner callbacks. The view is stretched over the whole window on every resize.
 */
#include "app/popover/PolishPopoverControlsWindow.h"

namespace zq {

PolishPopoverControlsWindow::PolishPopoverControlsWindow(platform::Preferences& preferences,
                                                         platform::Scheduler& scheduler,
                                                         PolishPopoverControlsView::Actions actions)
    : QWidget(nullptr) {
  setObjectName(QStringLiteral("PolishPopoverControlsWindow"));
  view_ = new PolishPopoverControlsView(preferences, scheduler, std::move(actions), this);
}

void PolishPopoverControlsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The view fills the window, so the card's margins and shadows line up with the window edges.
  view_->setGeometry(rect());
}

}  // namespace zq
