#include "app/activity/ActivityLabel.h"

#include <QEvent>

#include "app/ui/SystemFont.h"

namespace zq {

ActivityLabel::ActivityLabel(const QString& text, int pixelSize, QFont::Weight weight, const DynamicColor& colour,
                             QWidget* parent)
    : QLabel(text, parent), colour_(colour) {
  setFont(SystemFont::ofSize(pixelSize, weight));
  setTextFormat(Qt::PlainText);
  applyColour();
}

void ActivityLabel::setColour(const DynamicColor& colour) {
  colour_ = colour;
  applyColour();
}

void ActivityLabel::applyColour() {
  applying_ = true;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, colour_.resolve(p));
  setPalette(p);
  applying_ = false;
}

void ActivityLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A theme switch reaches us as a new inherited window colour (only the text colour is our own);
  // our own change must not loop.
  if (event->type() == QEvent::PaletteChange && !applying_) applyColour();
}

}  // namespace zq
