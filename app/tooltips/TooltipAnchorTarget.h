#pragma once

#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace zq {

namespace platform {
class Screens;
}

// Where a target is on screen now: in the placement space (origin bottom-left of the main
// screen, y up), and in its window's own coordinates (what the log lines print beside it).
struct TooltipAnchorGeometry {
  QRectF screenRect;
  QRectF windowRect;
};

// What a guided tooltip points at: a rectangle of a widget in the widget's coordinates, or a
// provider that answers a rectangle in Qt's global top-left space while the anchor is on screen
// (the status item, which is no widget of ours). An empty target points at nothing (a tooltip
// centred on the screen). A widget target is on screen while the widget exists and is visible; a
// provider while it answers. Only a widget has a window to attach to. Main thread only.
class TooltipAnchorTarget {
 public:
  using RectProvider = std::function<std::optional<QRect>()>;

  TooltipAnchorTarget() = default;
  // `rect` in the widget's coordinates; the whole widget without one.
  static TooltipAnchorTarget widget(QWidget* widget, std::optional<QRect> rect = std::nullopt);
  static TooltipAnchorTarget provider(RectProvider provider);

  bool isEmpty() const { return !hasWidget_ && !provider_; }
  // Whether the anchor is on screen now (the original's "in a window").
  bool isOnScreen() const;
  // Its geometry while on screen.
  std::optional<TooltipAnchorGeometry> geometry(const platform::Screens& screens) const;
  // The window that shows the widget; none for a provider or a widget that is gone.
  QWidget* window() const;

 private:
  bool hasWidget_ = false;
  QPointer<QWidget> widget_;
  QRect rect_;
  RectProvider provider_;
};

}  // namespace zq
