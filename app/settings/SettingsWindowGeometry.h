#pragma once

#include <QSize>

class QWidget;

namespace zq {

// Sizes a settings window and centres it on the screen it will show on.
void placeCentred(QWidget& window, const QSize& size);

}  // namespace zq
