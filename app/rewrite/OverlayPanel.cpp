#include "app/rewrite/OverlayPanel.h"

#include <QMetaObject>
#include <QMoveEvent>

namespace zq {

OverlayPanel::OverlayPanel(const QString& name) { setObjectName(name); }

void OverlayPanel::setContent(QWidget* content) {
  if (content_) content_->removeEventFilter(this);
  content_ = content;
  content->setParent(this);
  content->installEventFilter(this);
  content->setGeometry(rect());
  content->show();
}

bool OverlayPanel::eventFilter(QObject* watched, QEvent* event) {
  // A content that shows or hides a part (a status message, more lines) redoes its layout; the
  // new size hint is known once that event has run.
  if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    QMetaObject::invokeMethod(this, &OverlayPanel::contentSizeHintChanged, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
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
