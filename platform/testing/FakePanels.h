#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>

#include "platform/desktop/Panels.h"

namespace zq::platform::testing {

// Panels that record what was asked of them and apply it to the (offscreen) widget, so tests can
// read frames, visibility and alpha back. Whether a compositing manager runs is the test's choice.
class FakePanels final : public Panels {
 public:
  bool compositing = false;
  // "configure <name>", "frame <name> x,y wxh", "front <name>", "out <name>", "alpha <name> a",
  // "shape <name>", "cut <name> x,y wxh" (the bounding rectangle) in call order; <name> is the window's object name.
  QStringList calls;

  bool hasCompositingManager() const override { return compositing; }
  void configure(QWidget& window, const PanelStyle& style) override;
  void setFrame(QWidget& window, const QRect& frame) override;
  void orderFront(QWidget& window) override;
  void orderOut(QWidget& window) override;
  void setAlpha(QWidget& window, double alpha) override;
  void applyRoundedShape(QWidget& window, double radius) override;
  void cutToRegion(QWidget& window, const QRegion& region) override;
  // The region of the last cutToRegion call for the window (empty: none or restored).
  QRegion cutRegion(const QWidget* window) const { return cut_.value(window); }
  // The widget's geometry while it is ordered front: the offscreen platform has no manager.
  std::optional<QRect> frameOnScreen(const QWidget& window) const override;

  // Whether the window was ordered front and not out since.
  bool isFront(const QWidget* window) const;
  double alpha(const QWidget* window) const;
  QStringList callsFor(const QString& name) const;

 private:
  QHash<const QWidget*, bool> front_;
  QHash<const QWidget*, double> alpha_;
  QHash<const QWidget*, QRegion> cut_;
};

}  // namespace zq::platform::testing
