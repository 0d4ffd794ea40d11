/*
 * A top-level widget that owns the bar view and stretches it over its whole area on every resize.
 */
#include "app/popover/PolishPopoverWindow.h"

namespace zq {

PolishPopoverWindow::PolishPopoverWindow(PolishPopoverView::Actions actions) : QWidget(nullptr) {
  setObjectName(QStringLiteral("PolishPopoverWindow"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  view_ = new PolishPopoverView(std::move(actions), this);
}

void PolishPopoverWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the view covering the window exactly.
  view_->setGeometry(rect());
}

}  // namespace zq
