#pragma once

#include <functional>
#include <memory>

#include "app/review/DiffOverlayView.h"
#include "app/rewrite/OverlayEngine.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/x11/X11Compositing.h"

namespace zq::testsupport {

// The review window's engine on the session's display, as the application makes it: Qt's
// scheduler, screens and panels, and a DiffOverlayView for every review. A test adds what it
// needs to the engine's and the views' services.
class ReviewOnDisplay {
 protected:
  void startEngine(const std::function<void(OverlayEngineServices&)>& moreEngine = {},
                   std::function<void(DiffOverlayView::Services&)> moreView = {}) {
    OverlayEngineServices services;
    services.scheduler = &scheduler;
    services.notifications = &notifications;
    services.screens = &screens;
    services.panels = &panels;
    services.makeReviewView = [this, moreView](DiffOverlayViewModel& model, bool translucent) -> QWidget* {
      DiffOverlayView::Services s;
      s.actions.scheduler = &scheduler;
      s.actions.preferences = &preferences;
      s.actions.pasteboard = &pasteboard;
      s.translucent = translucent;
      if (moreView) moreView(s);
      return new DiffOverlayView(model, std::move(s));
    };
    if (moreEngine) moreEngine(services);
    engine = std::make_unique<OverlayEngine>(std::move(services));
  }
  void stopEngine() {
    if (engine) engine->clearAll();
    engine.reset();
  }

  platform::QtScheduler scheduler;
  platform::NotificationCenter notifications{scheduler};
  platform::Preferences preferences;
  platform::testing::FakePasteboard pasteboard;
  platform::QtScreens screens;
  platform::X11Compositing compositing;
  platform::QtPanels panels{[this] { return compositing.isActive(); }};
  std::unique_ptr<OverlayEngine> engine;
};

}  // namespace zq::testsupport
