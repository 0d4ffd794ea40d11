/*
 * Builds a PolishPopoverManager over fake platform services that run on the test platform's
 * virtual scheduler, so tests drive the polish button by hand. The constructor sets up one screen,
 * the editor and the main application, puts the editor in front, and focuses a text area owned by
 * the editor's pid. services() wires those fakes into the manager, along with callbacks that read
 * the fixture's flags and record captures, rewrite triggers and usage events. start() must run
 * before shown() or windowFrame(), because both dereference manager. Tests then move time with
 * ticks().
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "app/popover/PolishPopoverGeometry.h"
#include "app/popover/PolishPopoverManager.h"
#include "app/popover/PolishPopoverPresenter.h"
#include "app/popover/PolishPopoverSettings.h"
#include "platform/ax/Attribute.h"
#include "platform/testing/FakeAxElement.h"
#include "platform/testing/FakeAxTree.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakeKeyboardSynth.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"

namespace zq::popovertest {

using platform::Millis;
using platform::testing::FakeAxElement;

// The same pid is used for the editor application and for the field's owner, so the focused field
// belongs to the frontmost application.
inline constexpr qint64 kEditorPid = 4242;
inline constexpr int kScreenWidth = 1440;
inline constexpr int kScreenHeight = 900;

// The polish button's watcher over fakes on virtual time: one 1440 x 900 screen, a text editor in
// front whose field has the focus, the input monitor's record, a keyboard that makes the fake host
// copy, and the usage events and log lines it produced.
struct PopoverFixture {
  struct Event {
    QString name;
    QMap<QString, QString> properties;
  };

  // The field is created before it is handed to tree.setFocused, and bringToFront runs before
  // that, so the focused element already belongs to the front application.
  PopoverFixture() {
    screens.addScreen(QStringLiteral("main"), QRect(0, 0, kScreenWidth, kScreenHeight));
    workspace.addApplication({kEditorPid, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}});
    workspace.addApplication({1, QStringLiteral("ai.zenquill.mac"), QStringLiteral("Zenquill"), {}});
    workspace.bringToFront(kEditorPid);
    field = FakeAxElement::make(QStringLiteral("AXTextArea"), kEditorPid);
    field->setFrameOrigin(100, 100);
    tree.setFocused(field);
    keys.attachHost(&tree, &pasteboard);
  }
  // Resetting here, in the body, destroys the manager before the flags, triggers and events
  // declared after it, which its callbacks reach through this.
  ~PopoverFixture() { manager.reset(); }

  PolishPopoverServices services() {
    PolishPopoverServices s;
    s.scheduler = &platform.scheduler;
    s.preferences = &platform.preferences;
    s.workspace = &workspace;
    s.screens = &screens;
    s.panels = &panels;
    s.inputMonitor = &monitor;
    s.keyboard = &keys;
    s.accessibility = &tree;
    s.mainBundleIdentifier = QStringLiteral("ai.zenquill.mac");
    // Each lambda reads its flag when it is called, not when services() runs, so a test can flip a
    // flag after start() and the watcher sees the change on the next tick.
    s.isRewriteInProgress = [this] { return rewriteInProgress; };
    s.isReviewWindowVisible = [this] { return reviewVisible; };
    s.isOnboardingActive = [this] { return onboardingActive; };
    s.isHostileCaptureInProgress = [this] { return hostileCapture; };
    // Counts every AX-only capture before delegating to the cascade, so tests can tell whether the
    // watcher asked for a capture.
    s.captureSelectionAXOnly = [this] {
      ++axOnlyCaptures;
      return cascade.captureSelectionAXOnly();
    };
    s.captureSelectionByClipboard = [this] { return clipboard.captureSelectionByClipboard(); };
    // Records the four flags as one digit string; for example, (true, false, false, true) is
    // stored as "1001".
    s.triggerRewrite = [this](bool a, bool b, bool c, bool d) {
      triggers << QStringLiteral("%1%2%3%4").arg(int(a)).arg(int(b)).arg(int(c)).arg(int(d));
    };
    // Only the event name and its properties are kept; the two optional arguments are dropped.
    s.trackEvent = [this](const QString& name, const QMap<QString, QString>& properties, const std::optional<QString>&,
                          const std::optional<QString>&) {
      events.push_back({name, properties});
    };
    return s;
  }

  PolishPopoverManager& start() {
    // Replaces any earlier manager. The 100 ms period matches the step in ticks(), so ticks(3)
    // advances the scheduler by 300 ms, which is three watcher periods.
    manager = std::make_unique<PolishPopoverManager>(services());
    manager->start(Millis(100));
    return *manager;
  }

  // Selects text in the focused field.
  void select(const QString& text, ax::Range range) { field->setText(text, range); }
  // A press at `from` and a release at `to` (Qt's top-left space), both between two ticks.
  void drag(QPointF from, QPointF to) {
    monitor.recordPress(from);
    // The cursor moves before the release is recorded, so anything that reads the cursor position
    // after the release sees `to`.
    screens.setCursorTopLeft(to);
    monitor.recordRelease(to);
  }
  void ticks(int count) { platform.scheduler.advance(Millis(100 * count)); }
  bool shown() const { return manager->presenter().isShown(); }
  QStringList eventNames() const {
    QStringList names;
    for (const Event& event : events) names << event.name;
    return names;
  }
  // The bar panel's frame in Qt's top-left space.
  QRect windowFrame() const { return manager->presenter().window()->geometry(); }
  // What popoverFrame gives for an anchor in Qt's top-left space.
  QRect expectedFrame(QPointF topLeftAnchor) const {
    // Converts the anchor into the screens' native space and measures against the main screen's
    // visible frame, whatever screen the anchor is on. It uses the button style currently stored
    // in preferences, then converts the result back to top-left space.
    const QPointF anchor = screens.fromTopLeft(topLeftAnchor);
    const QRectF frame = PolishPopoverGeometry::popoverFrame(
        screens.mainScreen()->visibleFrame, PolishPopoverSettings::currentButtonStyle(platform.preferences), anchor);
    return screens.toTopLeft(frame).toRect();
  }

  platform::testing::TestPlatform platform;
  platform::testing::FakeAxTree tree;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  platform::testing::FakeInputMonitor monitor;
  platform::testing::FakePasteboard pasteboard;
  platform::testing::FakeKeyboardSynth keys{&platform.scheduler};
  // These objects are built from the fakes declared above them. Members initialize in declaration
  // order, so these lines must stay below tree, workspace, keys and pasteboard.
  AccessibilityService service{tree, workspace, platform.preferences, platform.scheduler};
  KeyboardInput keyboard{keys};
  ClipboardCapture clipboard{service, keyboard, pasteboard};
  CaptureCascade cascade{service, clipboard};
  std::shared_ptr<FakeAxElement> field;
  std::unique_ptr<PolishPopoverManager> manager;

  bool rewriteInProgress = false;
  bool reviewVisible = false;
  bool onboardingActive = false;
  bool hostileCapture = false;
  int axOnlyCaptures = 0;
  QStringList triggers;
  std::vector<Event> events;
};

}  // namespace zq::popovertest
