/*
 * Builds two fixed palettes, each from five colours. The same colours go to the active, inactive
 * and disabled groups, so a disabled or unfocused view is painted like an active one.
 */
#include "tests/support/TestPalettes.h"

namespace zq::testsupport {
namespace {

QPalette make(QColor window, QColor text, QColor base, QColor button, QColor highlight) {
  QPalette palette;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, window);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Base, base);
    // AlternateBase repeats the window colour, and HighlightedText is white in both palettes.
    palette.setColor(group, QPalette::AlternateBase, window);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::Button, button);
    palette.setColor(group, QPalette::ButtonText, text);
    palette.setColor(group, QPalette::Highlight, highlight);
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  return palette;
}

}  // namespace

QPalette TestPalettes::light() {
  return make(QColor(239, 239, 239), QColor(20, 20, 20), Qt::white, QColor(239, 239, 239), QColor(48, 140, 198));
}

QPalette TestPalettes::dark() {
  return make(QColor(42, 42, 42), QColor(236, 236, 236), QColor(30, 30, 30), QColor(53, 53, 53), QColor(42, 130, 218));
}

}  // namespace zq::testsupport
