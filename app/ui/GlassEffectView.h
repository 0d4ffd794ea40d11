#pragma once

#include <QPainterPath>
#include <QWidget>

#include "app/ui/GlassEffectStyle.h"

namespace zq {

// A background that paints its style's translucent fill over what its parent painted, inside
// the window (no translucent top-level window, no compositor). Place it behind other content,
// or paint the same fill yourself with `paint`. Follows theme switches.
class GlassEffectView : public QWidget {
  Q_OBJECT

 public:
  explicit GlassEffectView(GlassEffectStyle style, QWidget* parent = nullptr);

  GlassEffectStyle style() const { return style_; }
  // Changes the fill of this same view and repaints it.
  void setStyle(GlassEffectStyle style);

  // The fill of `style` over `shape`, for views that paint their own rounded background.
  static void paint(QPainter& painter, const QPainterPath& shape, GlassEffectStyle style, const QPalette& palette);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  GlassEffectStyle style_;
};

}  // namespace zq
