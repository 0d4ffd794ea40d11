#include "app/rewrite/OverlayPanel.h"

#include <QMoveEvent>

namespace zq {

OverlayPanel::OverlayPanel(const QString& name) { setObjectName(name); }

void OverlayPanel::setContent(QWidget* content) {
  content_ = content;
  content->setParent(this);
  content->setGeometry(rect());
  content->show();
}

void OverlayPanel::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  Q_EMIT moved();
}

void OverlayPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) content_->setGeometry(rect());
}

void OverlayWindowDeleter::operator()(QWidget* window) const {
  if (!window) return;
  window->hide();
  window->deleteLater();
}

}  // namespace zq
