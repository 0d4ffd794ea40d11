#pragma once

#include <QLabel>

#include "app/ui/DynamicColor.h"

namespace zq {

// A label in the interface font whose text colour follows the light or dark look.
class ActivityLabel : public QLabel {
  Q_OBJECT

 public:
  ActivityLabel(const QString& text, int pixelSize, QFont::Weight weight, const DynamicColor& colour,
                QWidget* parent = nullptr);

  void setColour(const DynamicColor& colour);
  const DynamicColor& colour() const { return colour_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyColour();
  DynamicColor colour_;
  bool applying_ = false;
};

}  // namespace zq
