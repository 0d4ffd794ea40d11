#pragma once

#include <QAbstractButton>

#include "app/tooltips/TooltipButtonStyle.h"
#include "app/ui/AnimatedValue.h"

namespace zq {

// A footer button of a tooltip card, painted in `TooltipButtonStyle`. It never takes the keyboard
// focus: the card sits beside the person's work and must not draw keys away from it.
class TooltipButton : public QAbstractButton {
  Q_OBJECT

 public:
  TooltipButton(const QString& text, TooltipButtonVariant variant, QWidget* parent = nullptr);

  TooltipButtonStyle buttonStyle() const { return style_; }
  // The values the button shows or eases to.
  qreal targetFillOpacity() const { return fill_.target(); }
  qreal targetLabelFactor() const { return label_.target(); }
  qreal targetScale() const { return scale_.target(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refreshLook();

  TooltipButtonStyle style_;
  AnimatedValue fill_;
  AnimatedValue label_;
  AnimatedValue scale_;
};

}  // namespace zq
