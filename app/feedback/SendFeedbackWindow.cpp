/*
 * Creates the feedback form's window: a managed top-level window that stays on top and shows only
 * a title and a close button. Each accepted close is passed to onClose, when one is set.
 */
#include "app/feedback/SendFeedbackWindow.h"

#include <QCloseEvent>

namespace zq {

SendFeedbackWindow::SendFeedbackWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("sendFeedbackWindow"));
}

void SendFeedbackWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (onClose) onClose();
}

}  // namespace zq
