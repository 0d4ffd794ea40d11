#pragma once

#include <QPointer>
#include <QWidget>

#include "app/tooltips/TooltipAnchorTarget.h"

namespace zq {

// What stands for an anchor: a widget, held weakly (a box outlives its widget, which then reads
// as absent), or, for the status item, which is no widget of ours, a provider of its rectangle.
class WeakViewBox {
 public:
  WeakViewBox() = default;
  explicit WeakViewBox(QWidget* view) : view(view) {}
  explicit WeakViewBox(TooltipAnchorTarget::RectProvider provider) : rectProvider(std::move(provider)) {}

  // Whether something still stands for the anchor (a live widget or a provider).
  bool isFound() const { return view || rectProvider; }
  // Whether it is on screen now: a visible widget (hidden, or taken out of its window, it is not)
  // or a provider that answers a rectangle.
  bool isOnScreen() const { return target().isOnScreen(); }
  // The target a tooltip points at: the widget's bounds or the provider; empty when nothing.
  TooltipAnchorTarget target() const {
    if (view) return TooltipAnchorTarget::widget(view.data());
    if (rectProvider) return TooltipAnchorTarget::provider(rectProvider);
    return {};
  }

  QPointer<QWidget> view;
  TooltipAnchorTarget::RectProvider rectProvider;
};

}  // namespace zq
