#pragma once

#include <QWidget>
#include <functional>

#include "app/popover/PolishPopoverPrimaryButtonStyle.h"

namespace zq {

class PolishWritingButton;
class VerticalEllipsisButton;
class IconButton;

// The polish bar: the main button, the ellipsis that opens the controls card and the close
// button, on a rounded translucent bar 30 points high inside a transparent margin of 80 points.
// It keeps no state of its own: its owner gives it the style, whether the card is open and the
// main button's hover text.
class PolishPopoverView : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> onPolish;
    std::function<void()> onDismiss;
    std::function<void()> onToggleControls;
  };
  static constexpr int kIconButtonSize = 20;
  static constexpr int kSpacing = 5;
  static constexpr int kInset = 5;
  static constexpr double kIconOpacity = 0.85;

  explicit PolishPopoverView(Actions actions, QWidget* parent = nullptr);

  void setButtonStyle(PolishPopoverPrimaryButtonStyle style);
  void setControlsVisible(bool visible);
  void setPolishHoverText(const QString& text);

  PolishPopoverPrimaryButtonStyle buttonStyle() const { return style_; }
  PolishWritingButton* polishButton() const { return polishButton_; }
  VerticalEllipsisButton* controlsButton() const { return controlsButton_; }
  IconButton* closeButton() const { return closeButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void layoutBar();

  PolishPopoverPrimaryButtonStyle style_ = PolishPopoverPrimaryButtonStyle::polishWriting;
  PolishWritingButton* polishButton_;
  VerticalEllipsisButton* controlsButton_;
  IconButton* closeButton_;
};

}  // namespace zq
