#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include "app/popover/PolishPopoverPrimaryButtonStyle.h"

namespace zq {

// The sizes and places of the polish bar and its controls card. Frames are in the placement
// space (origin at the bottom left of the main screen, y upwards), so the numbers read as the
// design gives them; Screens converts at the window boundary.
class PolishPopoverGeometry {
 public:
  static constexpr double kFontSize = 13;
  static constexpr double kButtonInsets = 20;      // the main button's two horizontal insets of 10
  static constexpr double kIconButtonsWidth = 45;  // the 5-point gap and two 20-point icon buttons
  static constexpr double kBarInsets = 10;         // the bar's inset of 5 on both sides
  static constexpr double kIconOnlyWidth = 20;
  static constexpr double kBarHeight = 30;
  static constexpr double kMargin = 80;  // transparent, around the bar and the card
  static constexpr double kPanelHeight = kBarHeight + 2 * kMargin;
  static constexpr double kCardWidth = 280;
  static constexpr double kCardHeight = 184;
  static constexpr double kControlsWidth = kCardWidth + 2 * kMargin;
  static constexpr double kControlsHeight = kCardHeight + 2 * kMargin;
  static constexpr double kScreenInset = 10;
  // The bar's top edge lies this far below the anchor; near the bottom its bottom edge this far above.
  static constexpr double kAnchorGap = 15;
  // The controls panel's offsets in the bar panel's own space (its origin at the bottom left).
  static constexpr double kControlsRightInset = 5;
  static constexpr double kControlsButtonsWidth = 40;
  static constexpr double kControlsY = -179;

  PolishPopoverGeometry() = delete;

  // The text's width in the interface font of 13 points, medium weight, rounded up, plus 20.
  static double textWidth(const QString& text);
  // The bar's width for a style.
  static double contentWidth(PolishPopoverPrimaryButtonStyle style);
  static double panelWidth(PolishPopoverPrimaryButtonStyle style) { return contentWidth(style) + 2 * kMargin; }
  // The bar panel on a screen's visible frame: centred on the anchor, 10 points inside the frame
  // horizontally (the right edge wins on a screen too narrow), below the anchor unless that
  // leaves the frame at the bottom.
  static QRectF popoverFrame(const QRectF& visibleFrame, PolishPopoverPrimaryButtonStyle style, QPointF anchor);
  // The controls panel for the bar panel at `barFrame` (both in the placement space).
  static QRectF controlsFrame(const QRectF& barFrame, PolishPopoverPrimaryButtonStyle style);
  // The bar panel resized for a style around the horizontal centre of `current`.
  static QRectF recentred(const QRectF& current, PolishPopoverPrimaryButtonStyle style);
  // Where the bar and the card lie inside their panels (Qt's top-left window space).
  static QRectF barRect(PolishPopoverPrimaryButtonStyle style);
  static QRectF cardRect();
};

}  // namespace zq
