#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <memory>

#include "app/rewrite/OverlayEngine.h"
#include "platform/testing/FakeAxTree.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"

namespace zq::testsupport {

// An overlay engine on fakes and virtual time: one 1440 x 900 main screen whose visible frame
// leaves 25 points for a top panel (1440 x 875 in the placement space), the pointer in its middle.
class OverlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875));
    screens.setCursorTopLeft(QPointF(720, 450));
    workspace.addApplication(
        platform::RunningApplication{77, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}});
    workspace.bringToFront(77);
    makeEngine();
  }

  void TearDown() override {
    engine.reset();
    OverlayEngine::setShared(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void makeEngine() {
    OverlayEngineServices services;
    services.scheduler = &platform.scheduler;
    services.notifications = &platform.notifications;
    services.screens = &screens;
    services.panels = &panels;
    services.inputMonitor = &monitor;
    services.workspace = &workspace;
    services.accessibility = &tree;
    services.debugTraceFile = traceFile;
    services.makeReviewView = makeReviewView;
    engine = std::make_unique<OverlayEngine>(std::move(services));
    OverlayEngine::setShared(engine.get());
  }

  // Where offscreen pictures go: under the build folder, never committed.
  static QString screenshotPath(const QString& name) {
    const QString dir = qEnvironmentVariable("ZQ_BINARY_DIR", QDir::currentPath()) + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name + ".png";
  }

  platform::testing::TestPlatform platform;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  platform::testing::FakeInputMonitor monitor;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakeAxTree tree;
  QString traceFile;
  // The review window's view; unset: the engine's placeholder.
  std::function<QWidget*(DiffOverlayViewModel& model, bool translucent)> makeReviewView;
  std::unique_ptr<OverlayEngine> engine;
};

}  // namespace zq::testsupport
