/*
 * Stores a panel's style and its last placed frame as dynamic Qt properties on the window itself,
 * so the static helpers can read them back from any window without a separate table. recordStyle
 * writes all seven style properties together, and styleOf reads them back.
 */
#include "platform/desktop/Panels.h"

#include <QVariant>
#include <QWidget>

namespace zq::platform {

namespace {
constexpr const char* kLevelProperty = "zqPanelLevel";
constexpr const char* kBehaviorProperty = "zqPanelCollectionBehavior";
constexpr const char* kIgnoresMouseProperty = "zqPanelIgnoresMouse";
constexpr const char* kBypassProperty = "zqPanelBypassesWindowManager";
constexpr const char* kMovableProperty = "zqPanelMovableByBackground";
constexpr const char* kShadowProperty = "zqPanelHasShadow";
constexpr const char* kTransientProperty = "zqPanelTransientForParent";
// Kept apart from the style properties: recordStyle never writes it, so configuring a window again
// keeps its placed frame.
constexpr const char* kPlacedFrameProperty = "zqPanelPlacedFrame";
}  // namespace

void Panels::recordStyle(QWidget& window, const PanelStyle& style) {
  window.setProperty(kLevelProperty, style.level);
  window.setProperty(kBehaviorProperty, style.collectionBehavior);
  window.setProperty(kIgnoresMouseProperty, style.ignoresMouseEvents);
  window.setProperty(kBypassProperty, style.bypassesWindowManager);
  window.setProperty(kMovableProperty, style.movableByBackground);
  window.setProperty(kShadowProperty, style.hasShadow);
  window.setProperty(kTransientProperty, style.transientForParent);
}

std::optional<QRect> Panels::placedFrame(const QWidget& window) {
  const QVariant frame = window.property(kPlacedFrameProperty);
  // An unset property gives an invalid QVariant, so a never-placed window yields nothing rather
  // than an empty rectangle at 0,0.
  if (!frame.isValid()) return std::nullopt;
  return frame.toRect();
}

// Each call overwrites the previous frame; only the latest is kept.
void Panels::recordPlacedFrame(QWidget& window, const QRect& frame) { window.setProperty(kPlacedFrameProperty, frame); }

PanelStyle Panels::styleOf(const QWidget& window) {
  PanelStyle style;
  // The level property marks a configured window, because recordStyle always sets all seven
  // together. Otherwise the boolean fields keep their false defaults, and only level and behaviour
  // are changed from the defaults 24 and 258 to 0.
  if (!window.property(kLevelProperty).isValid()) {
    // An ordinary window: the normal level, no special behaviour.
    style.level = 0;
    style.collectionBehavior = 0;
    return style;
  }
  style.level = window.property(kLevelProperty).toInt();
  style.collectionBehavior = window.property(kBehaviorProperty).toUInt();
  style.ignoresMouseEvents = window.property(kIgnoresMouseProperty).toBool();
  style.bypassesWindowManager = window.property(kBypassProperty).toBool();
  style.movableByBackground = window.property(kMovableProperty).toBool();
  style.hasShadow = window.property(kShadowProperty).toBool();
  style.transientForParent = window.property(kTransientProperty).toBool();
  return style;
}

}  // namespace zq::platform
