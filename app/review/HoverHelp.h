#pragma once

#include <QString>

class QWidget;

namespace zq {

// The hover help of a control (its bubble text), kept on the control until the hover-help
// bubbles are available; an empty text means none.
struct HoverHelp {
  static void set(QWidget* control, const QString& text);
  static QString text(const QWidget* control);
};

}  // namespace zq
