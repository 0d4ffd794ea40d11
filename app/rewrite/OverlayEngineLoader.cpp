// The loader panel of the overlay engine.
#include "app/rewrite/LoaderView.h"
#include "app/rewrite/OverlayEngine.h"
#include "app/rewrite/OverlayGeometry.h"
#include "platform/desktop/Panels.h"
#include "platform/foundation/LogLine.h"

namespace zq {

namespace {

QString rectText(const ax::Rect& rect) {
  return QStringLiteral("x=%1 y=%2 w=%3 h=%4")
      .arg(rect.x, 0, 'f', 1)
      .arg(rect.y, 0, 'f', 1)
      .arg(rect.width, 0, 'f', 1)
      .arg(rect.height, 0, 'f', 1);
}

}  // namespace

// Replaces any current loader with a fresh panel anchored at the centre of the validated
// selection, or at the pointer when there is no usable selection.
void OverlayEngine::showLoader(const std::optional<ax::Rect>& selection) {
  logLine(QStringLiteral("[ZQ-Mac][Overlay] loader=show rect=") +
          (selection ? rectText(*selection) : QStringLiteral("nil")));
  // Clearing first keeps at most one loader; it also leaves no loader at all when the show aborts
  // below for lack of a screen.
  clearLoader();
  const platform::Screens& screens = *services_.screens;
  const QPointF mouse = screens.mouseLocation();
  // Yields nothing when the selection is absent or fails validation against the screens and
  // kLoaderMinimumSide, so the pointer stays the anchor.
  const std::optional<QRectF> validated =
      OverlayGeometry::validatedScreenRect(screens, selection, OverlayGeometry::kLoaderMinimumSide);
  OverlayGeometry::LoaderSource source = OverlayGeometry::LoaderSource::mouse;
  QPointF anchor = mouse;
  if (validated) {
    source = OverlayGeometry::LoaderSource::selectionRect;
    anchor = validated->center();
  } else if (selection) {
    logLine("[ZQ-Mac][Overlay] loader=anchorFallback reason=invalidSelectionRect");
  }
  // The screen follows the anchor, or else the main screen; the loader's placement is bounded by
  // that screen's frame.
  const std::optional<platform::ScreenInfo> screen = screens.screenContainingOrMain(anchor);
  if (!screen) {
    logLine("[ZQ-Mac][Overlay] loader=show abort reason=noScreen");
    return;
  }
  const bool fromSelection = source == OverlayGeometry::LoaderSource::selectionRect;
  logLine(QStringLiteral("[ZQ-Mac][Overlay] loader=position source=%1 anchorX=%2 anchorY=%3 mouseX=%4 mouseY=%5 "
                         "screen=%6")
              .arg(fromSelection ? QStringLiteral("selectionRect") : QStringLiteral("mouse"))
              .arg(anchor.x(), 0, 'f', 1)
              .arg(anchor.y(), 0, 'f', 1)
              .arg(mouse.x(), 0, 'f', 1)
              .arg(mouse.y(), 0, 'f', 1)
              .arg(screen->name));
  // The origin is in placement space and is converted through toWindowFrame only when the frame is
  // set.
  const QPointF origin = OverlayGeometry::loaderOrigin(source, anchor, validated, mouse, screen->frame);

  platform::Panels& panels = *services_.panels;
  OverlayWindowPtr<OverlayPanel> panel(new OverlayPanel(QStringLiteral("loader")));
  platform::PanelStyle style;
  style.level = kLoaderLevel;
  style.collectionBehavior = kCollectionBehavior;
  // Clicks pass through the loader to the application underneath, so it never steals a press.
  style.ignoresMouseEvents = true;
  style.bypassesWindowManager = true;
  panels.configure(*panel, style);
  panels.setFrame(*panel,
                  toWindowFrame(QRectF(origin, QSizeF(OverlayGeometry::kLoaderWidth, OverlayGeometry::kLoaderHeight))));
  panel->setContent(new LoaderView);
  panels.applyRoundedShape(*panel, LoaderView::kCornerRadius);
  panels.orderFront(*panel);
  // Stored only after it is ordered front, so clearLoader orders out exactly the panel that is on
  // screen.
  loaderWindow_ = std::move(panel);
  logLine(QStringLiteral("[ZQ-Mac][Overlay] loader=shown frameX=%1 frameY=%2 level=%3 visible=%4")
              .arg(origin.x(), 0, 'f', 1)
              .arg(origin.y(), 0, 'f', 1)
              .arg(style.level)
              .arg(loaderWindow_->isVisible() ? 1 : 0));
}

// Logs whether a loader existed; without one it does nothing more.
void OverlayEngine::clearLoader() {
  logLine(QStringLiteral("[ZQ-Mac][Overlay] loader=clear existing=%1").arg(loaderWindow_ ? 1 : 0));
  if (!loaderWindow_) return;
  services_.panels->orderOut(*loaderWindow_);
  loaderWindow_.reset();
}

}  // namespace zq
