#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <optional>

#include "app/tooltips/HoverTooltipBubble.h"
#include "app/tooltips/HoverTooltipResolvedPlacement.h"
#include "app/tooltips/TooltipServices.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/foundation/NotificationCenter.h"

namespace zq {

// Shows the one hover-help bubble there can be: a HoverTooltipBubble in a TooltipWindow that lets
// clicks through, beside its control, moved when the control moves and hidden when the
// application stops being active. Rectangles are in the placement space (origin bottom-left of
// the main screen, y up). The application makes one and shares it (HoverTooltipModifier reaches
// it there). Main thread only.
class HoverTooltipManager : public QObject {
  Q_OBJECT

 public:
  explicit HoverTooltipManager(TooltipServices services, QObject* parent = nullptr);
  ~HoverTooltipManager() override;

  // The one the hover modifiers use; none until the application (or a test) sets one.
  static HoverTooltipManager* shared();
  static void setShared(HoverTooltipManager* manager);
  // Hides the shared manager's bubble, if there is a shared manager.
  static void hideShared();

  // Replaces any bubble with one for `text` on `placement`'s side of `anchorRect`. `owner` names
  // who asked (isShowingFor). The bubble is attached to `anchorWindow` when that window is
  // visible, so it stays above it.
  void show(const QString& text, HoverTooltipResolvedPlacement placement, std::optional<double> bubblePadding,
            std::optional<double> maxWidth, QRectF anchorRect, QWidget* anchorWindow, const void* owner = nullptr);
  // Moves the bubble shown, if any, to the same side of the new rectangle (the side is never
  // chosen again), and attaches it to `anchorWindow` once that window is visible.
  void reposition(QRectF anchorRect, QWidget* anchorWindow);
  // Removes the bubble, if any; the placement falls back to below.
  void hide();

  const TooltipServices& services() const { return services_; }
  TooltipWindow* window() const { return window_; }
  HoverTooltipBubble* bubble() const { return bubble_; }
  HoverTooltipResolvedPlacement currentPlacement() const { return currentPlacement_; }
  bool isShowingFor(const void* owner) const { return window_ && owner_ == owner; }

 private:
  void attachIfVisible(QWidget* anchorWindow);
  void place(const QRectF& frame);

  TooltipServices services_;
  QPointer<TooltipWindow> window_;
  QPointer<HoverTooltipBubble> bubble_;
  HoverTooltipResolvedPlacement currentPlacement_ = HoverTooltipResolvedPlacement::below;
  const void* owner_ = nullptr;
  platform::NotificationCenter::Token resignObserver_;
};

}  // namespace zq
