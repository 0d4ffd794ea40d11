/*
 * Copies the application's font and changes only its pixel size and weight.
 */
#include "app/ui/SystemFont.h"

#include <QGuiApplication>

namespace zq {

QFont SystemFont::ofSize(int pixelSize, QFont::Weight weight) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

}  // namespace zq
