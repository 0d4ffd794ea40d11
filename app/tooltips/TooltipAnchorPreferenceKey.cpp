/*
 * Walks the widget tree from a root depth-first, recording each marked, visible widget's rectangle
 * relative to its window.
 */
#include "app/tooltips/TooltipAnchorPreferenceKey.h"

#include <QWidget>

#include "app/tooltips/TooltipAnchorModifier.h"

namespace zq {

namespace {

void collectFrom(const QWidget& root, const QWidget& widget, TooltipAnchorFrames& frames) {
  // The root is always visited; a hidden child prunes its whole subtree.
  if (&widget != &root && !widget.isVisibleTo(&root)) return;
  if (const std::optional<TooltipAnchorID> id = TooltipAnchorModifier::anchorOf(widget)) {
    const QWidget* window = widget.window();
    // A later widget with the same identifier overwrites this entry.
    frames[*id] = QRectF(QPointF(widget.mapTo(window, QPoint(0, 0))), QSizeF(widget.size()));
  }
  for (const QObject* child : widget.children()) {
    if (child->isWidgetType()) collectFrom(root, *static_cast<const QWidget*>(child), frames);
  }
}

}  // namespace

TooltipAnchorFrames TooltipAnchorPreferenceKey::collect(const QWidget& root) {
  TooltipAnchorFrames frames;
  collectFrom(root, root, frames);
  return frames;
}

}  // namespace zq
