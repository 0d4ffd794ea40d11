#pragma once

#include <QPalette>

class QWidget;

namespace zq {

// Some onboarding pictures imitate a light document or window whatever the desktop's look is: a
// sample paragraph, the mock review card, the mock applications. They take this light palette,
// which keeps only the desktop's accent (highlight) colours.
class LightAppearance {
 public:
  static QPalette palette(const QPalette& desktop);
  // Gives `widget` (and so its children) the light palette of its current one.
  static void apply(QWidget& widget);
};

}  // namespace zq
