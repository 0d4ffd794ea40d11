/*
 * Keeps a control's hover help text in a dynamic property. text() returns an empty string when
 * none was set.
 */
#include "app/review/HoverHelp.h"

#include <QVariant>
#include <QWidget>

namespace zq {

namespace {
constexpr const char* kProperty = "zqHoverHelp";
}

void HoverHelp::set(QWidget* control, const QString& text) { control->setProperty(kProperty, text); }

QString HoverHelp::text(const QWidget* control) { return control->property(kProperty).toString(); }

}  // namespace zq
