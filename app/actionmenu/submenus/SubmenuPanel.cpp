/*
 * A floating panel that holds one content widget and keeps it filling the panel on every resize.
 * Replacing the content hides the old widget and schedules it for deletion; setting the same
 * pointer again does nothing. fittingSize activates any pending layout first, so the hint it
 * returns is current.
 */
#include "app/actionmenu/submenus/SubmenuPanel.h"

#include <QLayout>

namespace zq {

SubmenuPanel::SubmenuPanel() { setObjectName(QStringLiteral("submenu")); }

void SubmenuPanel::setContent(QWidget* content) {
  if (content_ == content) return;
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = content;
  content->setParent(this);
  content->setGeometry(rect());
  content->show();
}

QSize SubmenuPanel::fittingSize() const {
  if (!content_) return QSize();
  // Activating the layout applies pending changes, so the size hint below reflects the content as
  // it is now.
  if (content_->layout()) content_->layout()->activate();
  return content_->sizeHint();
}

void SubmenuPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) content_->setGeometry(rect());
}

}  // namespace zq
