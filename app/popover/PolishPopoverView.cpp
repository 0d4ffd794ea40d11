#include "app/popover/PolishPopoverView.h"

#include <QPainter>

#include "app/popover/PolishPopoverChrome.h"
#include "app/popover/PolishPopoverGeometry.h"
#include "app/popover/PolishWritingButton.h"
#include "app/popover/PopoverHoverHelp.h"
#include "app/popover/VerticalEllipsisButton.h"
#include "app/ui/SystemColors.h"

namespace zq {

// Builds the bar from three child buttons and paints the rounded chrome behind them. The owner's
// actions run from the buttons' callbacks. Changing the style resizes the widget to that style's
// panel width and lays the buttons out again inside the bar rectangle.
PolishPopoverView::PolishPopoverView(Actions actions, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PolishPopoverView"));
  setAttribute(Qt::WA_TranslucentBackground);
  polishButton_ = new PolishWritingButton(this);
  // Each action is copied into its lambda and tested before the call, so an empty function in
  // Actions makes that button do nothing.
  connect(polishButton_, &QAbstractButton::clicked, this, [on = actions.onPolish] {
    if (on) on();
  });
  // The ellipsis and close icons share one colour: the primary colour at 85% opacity.
  const DynamicColor iconColour = SystemColors::primary().withOpacity(kIconOpacity);
  controlsButton_ = new VerticalEllipsisButton(
      false, iconColour, kIconButtonSize,
      [on = actions.onToggleControls] {
        if (on) on();
      },
      this);
  controlsButton_->setAccessibleName(QStringLiteral("Polish controls"));
  // The ellipsis gets a fixed hover text. The main button's text arrives later through
  // setPolishHoverText.
  PopoverHoverHelp::attach(*controlsButton_, QStringLiteral("Polish controls"));
  closeButton_ = new IconButton(
      QStringLiteral("xmark"), false, false, iconColour, kIconButtonSize,
      [on = actions.onDismiss] {
        if (on) on();
      },
      this);
  closeButton_->setAccessibleName(QStringLiteral("Close"));
  PopoverHoverHelp::makeContainer(*this);
  // Sizes the widget and lays out the buttons for polishWriting, the style style_ starts with.
  setButtonStyle(style_);
}

void PolishPopoverView::setButtonStyle(PolishPopoverPrimaryButtonStyle style) {
  style_ = style;
  polishButton_->setButtonStyle(style);
  // The widget takes the whole panel size for the style, margin included. The bar itself is the
  // smaller barRect inside it.
  resize(int(PolishPopoverGeometry::panelWidth(style)), int(PolishPopoverGeometry::kPanelHeight));
  layoutBar();
  update();
}

void PolishPopoverView::setControlsVisible(bool visible) { controlsButton_->setActive(visible); }

void PolishPopoverView::setPolishHoverText(const QString& text) { PopoverHoverHelp::attach(*polishButton_, text); }

void PolishPopoverView::layoutBar() {
  const QRectF bar = PolishPopoverGeometry::barRect(style_);
  const int top = int(bar.y()) + kInset;
  // The main button gets what is left of the bar after two insets, one spacing and two icon
  // buttons. For example, a 200-point bar leaves 200 - 10 - 5 - 40 = 145.
  const int mainWidth = int(bar.width()) - 2 * kInset - kSpacing - 2 * kIconButtonSize;
  polishButton_->setGeometry(int(bar.x()) + kInset, top, mainWidth, PolishWritingButton::kHeight);
  const int iconsX = int(bar.x()) + kInset + mainWidth + kSpacing;
  controlsButton_->setGeometry(iconsX, top, kIconButtonSize, kIconButtonSize);
  // The close button sits directly to the right of the ellipsis, with no gap between them.
  closeButton_->setGeometry(iconsX + kIconButtonSize, top, kIconButtonSize, kIconButtonSize);
}

void PolishPopoverView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only the bar rectangle is painted; the translucent background leaves the margin around it
  // clear.
  PolishPopoverChrome::paint(painter, PolishPopoverGeometry::barRect(style_), palette());
}

}  // namespace zq
