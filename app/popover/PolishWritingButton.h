#pragma once

#include <QAbstractButton>

#include "app/popover/PolishPopoverPrimaryButtonStyle.h"

namespace zq {

// The bar's main button: an accent-filled rounded button with "Polish Writing", "Polish" or a
// wand symbol in white; a little darker while hovered or pressed, and 98 % of its size while
// pressed.
class PolishWritingButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 5;
  static constexpr int kHeight = 20;
  static constexpr int kSymbolSize = 11;
  static constexpr double kPressedScale = 0.98;

  explicit PolishWritingButton(QWidget* parent = nullptr);

  void setButtonStyle(PolishPopoverPrimaryButtonStyle style);
  PolishPopoverPrimaryButtonStyle buttonStyle() const { return style_; }
  // The fill's opacity for a state (pressed wins over hovered).
  static double fillOpacity(bool enabled, bool pressed, bool hovering);
  bool isHovering() const { return hovering_; }
  void setHoveringForTesting(bool hovering);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  PolishPopoverPrimaryButtonStyle style_ = PolishPopoverPrimaryButtonStyle::polishWriting;
  bool hovering_ = false;
};

}  // namespace zq
