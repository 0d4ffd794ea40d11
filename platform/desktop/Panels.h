#pragma once

#include <QRect>
#include <QRegion>
#include <optional>

class QWidget;

namespace zq::platform {

// How a floating panel behaves. Level and collection behaviour have no X11 meaning beyond "above
// ordinary windows": they are recorded on the window so log lines can print them.
struct PanelStyle {
  int level = 24;
  unsigned collectionBehavior = 258;
  bool ignoresMouseEvents = false;     // clicks fall through to the window below
  bool bypassesWindowManager = false;  // placed exactly, never moved or decorated by the manager
  bool movableByBackground = false;    // a drag on the background moves the window
  bool hasShadow = false;
  // A transient of the window it is parented to (kept above it, gone with it); other panels are
  // transient for nothing, so no manager places them by a parent or hides them with one.
  bool transientForParent = false;
};

// Floating panels that never take the keyboard focus and never activate this application: the
// application the person writes in keeps its focus and stays the active one. Frames are in Qt's
// top-left space (Screens converts). Main thread only.
class Panels {
 public:
  virtual ~Panels() = default;

  // Whether a compositing manager runs: without one there is no translucency or window alpha, and
  // shapes come from window masks.
  virtual bool hasCompositingManager() const = 0;
  // Gives the window its panel flags; call before it is first shown.
  virtual void configure(QWidget& window, const PanelStyle& style) = 0;
  // Places the window. Before it is first shown the frame goes with it to the window manager as
  // the position it must respect, so it is mapped there; a shown window is moved there.
  virtual void setFrame(QWidget& window, const QRect& frame) = 0;
  // Shows and raises the window without activating it, at the frame it was given.
  virtual void orderFront(QWidget& window) = 0;
  virtual void orderOut(QWidget& window) = 0;
  // Window alpha (0 = invisible); without compositing only 0 and 1 mean anything to callers.
  virtual void setAlpha(QWidget& window, double alpha) = 0;
  // Rounded corners as a window mask where nothing composites translucent pixels; with
  // compositing the window paints its own rounded, translucent background and no mask is set.
  virtual void applyRoundedShape(QWidget& window, double radius) = 0;
  // Keeps only `region` (window coordinates) of a window that paints a transparent margin around
  // its content: with compositing the margin stays painted (shadows) and only input is cut, so
  // clicks there reach the window below; without, the window's shape is cut to the region. An
  // empty region restores the whole window. Call once the window has its size.
  virtual void cutToRegion(QWidget& window, const QRegion& region) = 0;

  // The frame the window has on screen as the display server reports it, while it is shown.
  virtual std::optional<QRect> frameOnScreen(const QWidget& window) const = 0;

  // What configure recorded; level 0 and behaviour 0 for a window that was never configured.
  static PanelStyle styleOf(const QWidget& window);
  // Where we last put the window (setFrame, or the person dragging it): the base for placing it
  // again. Qt's own idea of a window's position can lag behind or pass through a window
  // manager's intermediate steps; this one only changes when we move the window.
  static std::optional<QRect> placedFrame(const QWidget& window);
  static void recordPlacedFrame(QWidget& window, const QRect& frame);

 protected:
  static void recordStyle(QWidget& window, const PanelStyle& style);
};

}  // namespace zq::platform
