/*
 * Builds a light palette from the desktop's palette by overwriting the window, text, base, button
 * and placeholder roles in every colour group. Other roles, Highlight among them, keep the
 * desktop's values. apply() installs the result on a widget.
 */
#include "app/onboarding/LightAppearance.h"

#include <QWidget>

namespace zq {

QPalette LightAppearance::palette(const QPalette& desktop) {
  QPalette light = desktop;
  const QColor window(246, 246, 246);
  const QColor ink(0, 0, 0);
  // All three groups get the same colours, so an unfocused or disabled picture looks like an
  // active one.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    light.setColor(group, QPalette::Window, window);
    light.setColor(group, QPalette::WindowText, ink);
    light.setColor(group, QPalette::Base, Qt::white);
    light.setColor(group, QPalette::AlternateBase, window);
    light.setColor(group, QPalette::Text, ink);
    light.setColor(group, QPalette::Button, window);
    light.setColor(group, QPalette::ButtonText, ink);
    light.setColor(group, QPalette::PlaceholderText, QColor(0, 0, 0, 64));
    light.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  return light;
}

void LightAppearance::apply(QWidget& widget) { widget.setPalette(palette(widget.palette())); }

}  // namespace zq
