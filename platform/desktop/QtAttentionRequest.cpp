#include "platform/desktop/QtAttentionRequest.h"

#include <QGuiApplication>
#include <QWindow>

namespace zq::platform {

void QtAttentionRequest::requestCriticalAttention(const QString&) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible()) window->alert(0);  // 0: until the window is activated
  }
}

}  // namespace zq::platform
