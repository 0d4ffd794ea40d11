#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <optional>

namespace zq::platform {

// One display in the placement space: origin at the bottom-left of the main screen, y upwards.
struct ScreenInfo {
  QString name;
  QRectF frame;
  QRectF visibleFrame;  // without panels and docks
  bool operator==(const ScreenInfo&) const = default;
};

// Edges and tests of rectangles in the placement space (QRectF's top() is the smaller y there).
inline double minY(const QRectF& rect) { return rect.y(); }
inline double maxY(const QRectF& rect) { return rect.y() + rect.height(); }
inline double minX(const QRectF& rect) { return rect.x(); }
inline double maxX(const QRectF& rect) { return rect.x() + rect.width(); }
// Half-open, so a point on the edge two screens share belongs to one of them only.
inline bool frameContains(const QRectF& frame, QPointF point) {
  return point.x() >= minX(frame) && point.x() < maxX(frame) && point.y() >= minY(frame) && point.y() < maxY(frame);
}

// The displays, their frames and the pointer. Adapters report Qt's top-left space (the space of
// window geometry and of accessibility rectangles); everything handed out here is in the placement
// space, and toTopLeft/fromTopLeft are the one transform between the two, used at the window
// boundary. Main thread only.
class Screens {
 public:
  // A display as Qt reports it: global top-left coordinates, logical pixels.
  struct QtScreen {
    QString name;
    QRect geometry;
    QRect availableGeometry;
  };

  virtual ~Screens() = default;

  // In platform order; the first one is the main screen.
  QList<ScreenInfo> screens() const;
  std::optional<ScreenInfo> mainScreen() const;
  QPointF mouseLocation() const;
  // The first screen whose frame contains the point.
  std::optional<ScreenInfo> screenContaining(QPointF point) const;
  // The same, else the main screen.
  std::optional<ScreenInfo> screenContainingOrMain(QPointF point) const;

  // Between Qt's space and the placement space; without any screen both answer their input.
  QRectF fromTopLeft(const QRectF& rect) const;
  QRectF toTopLeft(const QRectF& rect) const;
  QPointF fromTopLeft(QPointF point) const;
  QPointF toTopLeft(QPointF point) const;

 protected:
  // Main screen first.
  virtual QList<QtScreen> qtScreens() const = 0;
  virtual QPointF qtCursorPosition() const = 0;

 private:
  ScreenInfo toInfo(const QtScreen& screen) const;
};

}  // namespace zq::platform
