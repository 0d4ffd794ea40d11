/*
 * Tests the hotkey recorder in the shortcuts settings view by feeding it synthetic Qt key events
 * that carry X keycodes. Each press is checked against the live configuration service and against
 * a fresh reload of the same preferences, so a binding must be both applied and persisted. press()
 * sends a ShortcutOverride and then a KeyPress, mirroring real input, so handling in either phase
 * is exercised. The binder test shows global hot keys pausing only while a recorder records in the
 * active window. The last test covers KeyRecording's translation of keys and modifiers without any
 * widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/actionmenu/ActionMenuHotkeyBinder.h"
#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/settings/HotkeyRecorder.h"
#include "app/settings/HotkeySettingsView.h"
#include "app/settings/KeyRecording.h"
#include "platform/testing/FakeAttentionRequest.h"
#include "platform/testing/FakeHotKeyBackend.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshots.h"

namespace zq::settingstest {
namespace {

using testsupport::Screenshots;

// Lets queued layout and show requests run first, as the event loop would before painting.
QString snapshot(QWidget& widget, const QString& name) {
  QCoreApplication::processEvents();
  // Returns whatever Screenshots::save gives back; callers only assert that it is non-empty.
  return Screenshots::save(widget, name);
}

// X keycodes of the standard evdev keyboard, the keymap offscreen runs read.
constexpr uint32_t kXEscape = 9;
constexpr uint32_t kX4 = 13;
constexpr uint32_t kXBackSpace = 22;
constexpr uint32_t kXTab = 23;
constexpr uint32_t kXReturn = 36;
constexpr uint32_t kXK = 45;
constexpr uint32_t kXL = 46;
constexpr uint32_t kXShift = 50;
constexpr uint32_t kXX = 53;
constexpr uint32_t kXDelete = 119;
// Super is held as the command flag: shortcuts built with this mask display as "Super+Shift+…" in
// the cases below.
constexpr uint64_t kSuperShift = KeyboardShortcut::kCommand | KeyboardShortcut::kShift;

// Qt's key and modifiers plus the native keycode. The stored result follows the keycode:
// Key_Dollar with keycode 13 still records the 4 key.
struct Key {
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  uint32_t xKeycode;
};

const Key kSuperShiftL{Qt::Key_L, Qt::MetaModifier | Qt::ShiftModifier, kXL};

// Delivers a key press as the window system does: the shortcut check first, then the press.
void press(QWidget& target, const Key& key) {
  // Both events carry the same key, modifiers and native scan code; the native virtual key and
  // native modifiers stay zero.
  QKeyEvent override(QEvent::ShortcutOverride, key.qtKey, key.modifiers, key.xKeycode, 0, 0);
  // sendEvent is synchronous, so the override is fully handled before the press is built and sent.
  QApplication::sendEvent(&target, &override);
  QKeyEvent event(QEvent::KeyPress, key.qtKey, key.modifiers, key.xKeycode, 0, 0);
  QApplication::sendEvent(&target, &event);
}

// Members are declared so the preferences exist before the service reads them, and the view, which
// holds the service, is destroyed first.
struct RecorderFixture {
  platform::testing::TestPlatform platform;
  HotkeyConfigurationService configuration{platform.preferences};
  std::unique_ptr<HotkeySettingsView> view;

  // Replaces any earlier view; a null binder builds the view without hot-key pausing. The fixed
  // size keeps screenshots comparable.
  HotkeySettingsView& make(ActionMenuHotkeyBinder* binder = nullptr) {
    view = std::make_unique<HotkeySettingsView>(configuration, binder);
    view->resize(500, 400);
    return *view;
  }
  // Reads the live service's map; a missing entry means the action has no binding, which the
  // clearing cases expect as nullopt.
  std::optional<KeyboardShortcut> stored(ActionType action) const {
    const auto found = configuration.shortcuts().find(action);
    if (found == configuration.shortcuts().end()) return std::nullopt;
    return found->second;
  }
  // What a fresh load of the preferences gives: the saved state.
  std::optional<KeyboardShortcut> saved(ActionType action) {
    // A new service on the same preferences sees only what was written out, not what the first
    // service holds in memory.
    HotkeyConfigurationService reloaded(platform.preferences);
    const auto found = reloaded.shortcuts().find(action);
    if (found == reloaded.shortcuts().end()) return std::nullopt;
    return found->second;
  }
};

TEST(HotkeyRecorder, KeyPressesBecomeBindingsOrActions) {
  // Recorder 0's binding before any press; the cases that reject or cancel a press expect it
  // unchanged.
  const KeyboardShortcut polishDefault{7, kSuperShift, "X"};
  struct Case {
    const char* name;
    int recorder;  // 0 Polish Selected Text, 1 Fast Polish
    Key key;
    bool stillRecording;
    std::optional<KeyboardShortcut> stored;
    QString label;
  };
  // Outcomes: accept (with or without a character), Escape cancels, BackSpace or Delete clear, a
  // modifier alone or keycode 0 keeps waiting, and a conflict or the reserved Super+Shift+4 keeps
  // the old binding and stops recording.
  const Case cases[] = {
      {"Super+Shift+L", 0, kSuperShiftL, false, KeyboardShortcut{37, kSuperShift, "L"}, "Super+Shift+L"},
      {"Super+Shift+Return has no character",
       0,
       {Qt::Key_Return, Qt::MetaModifier | Qt::ShiftModifier, kXReturn},
       false,
       KeyboardShortcut{36, kSuperShift, std::nullopt},
       "Super+Shift+Return"},
      {"Escape keeps the binding",
       0,
       {Qt::Key_Escape, Qt::NoModifier, kXEscape},
       false,
       polishDefault,
       "Super+Shift+X"},
      {"BackSpace clears", 0, {Qt::Key_Backspace, Qt::NoModifier, kXBackSpace}, false, std::nullopt, "None"},
      {"Delete clears", 0, {Qt::Key_Delete, Qt::NoModifier, kXDelete}, false, std::nullopt, "None"},
      {"Shift alone keeps recording",
       0,
       {Qt::Key_Shift, Qt::ShiftModifier, kXShift},
       true,
       polishDefault,
       "Press keys..."},
      {"a bare key", 0, {Qt::Key_K, Qt::NoModifier, kXK}, false, KeyboardShortcut{40, 0, "K"}, "K"},
      {"Fast Polish on Polish's keys",
       1,
       {Qt::Key_X, Qt::MetaModifier | Qt::ShiftModifier, kXX},
       false,
       KeyboardShortcut{8, kSuperShift, "C"},
       "Super+Shift+C"},
      {"Super+Shift+4 is reserved",
       0,
       {Qt::Key_Dollar, Qt::MetaModifier | Qt::ShiftModifier, kX4},
       false,
       polishDefault,
       "Super+Shift+X"},
      {"a key without a code is ignored",
       0,
       {Qt::Key_unknown, Qt::NoModifier, 0},
       true,
       polishDefault,
       "Press keys..."},
  };
  // A fresh fixture per case, so no binding or recording state carries over between cases.
  for (const Case& c : cases) {
    RecorderFixture f;
    HotkeySettingsView& view = f.make();
    HotkeyRecorder& recorder = *view.recorder(c.recorder);
    const ActionType action = recorder.action();
    // Clicking starts recording; the label switches to the prompt until a press ends it.
    recorder.click();
    ASSERT_TRUE(recorder.isRecording()) << c.name;
    EXPECT_EQ(recorder.text(), "Press keys...") << c.name;
    press(recorder, c.key);
    EXPECT_EQ(recorder.isRecording(), c.stillRecording) << c.name;
    EXPECT_EQ(f.stored(action), c.stored) << c.name;
    // Every outcome, clearing included, must already be saved when the press returns.
    EXPECT_EQ(f.saved(action), c.stored) << c.name << " (saved)";
    EXPECT_EQ(recorder.text(), c.label) << c.name;
  }
}

// Tab would normally move focus; here it must be recorded as a key and leave the focus on the
// recorder.
TEST(HotkeyRecorder, TabIsRecordedAndTheFocusStays) {
  RecorderFixture f;
  HotkeySettingsView& view = f.make();
  // Gives Tab a focusable target so a focus move would be visible.
  auto* other = new QLineEdit(&view);  // somewhere Tab could move the focus to
  other->setFocusPolicy(Qt::StrongFocus);
  view.show();
  view.activateWindow();
  // The window must be active for the mouse click below to give the recorder keyboard focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  HotkeyRecorder& recorder = *view.recorder(1);
  QTest::mouseClick(&recorder, Qt::LeftButton);
  ASSERT_TRUE(recorder.isRecording());
  ASSERT_EQ(QApplication::focusWidget(), &recorder);
  press(recorder, {Qt::Key_Tab, Qt::NoModifier, kXTab});
  EXPECT_EQ(QApplication::focusWidget(), &recorder);
  // Tab records with no character, so only the key code and an empty modifier mask are stored.
  EXPECT_EQ(f.stored(ActionType::instantRewrite), (KeyboardShortcut{48, 0, std::nullopt}));
  EXPECT_EQ(recorder.text(), "Tab");
}

TEST(HotkeyRecorder, ResetToDefaultsAfterAClearBringsBothBack) {
  RecorderFixture f;
  HotkeySettingsView& view = f.make();
  view.recorder(0)->click();
  press(*view.recorder(0), {Qt::Key_Backspace, Qt::NoModifier, kXBackSpace});
  ASSERT_EQ(f.stored(ActionType::nextRewrite), std::nullopt);
  int announced = 0;
  // Connected after the clear so only the reset's announcements are counted.
  QObject::connect(&f.configuration, &HotkeyConfigurationService::shortcutsChanged, [&] { ++announced; });
  static_cast<QPushButton*>(view.resetButton())->click();
  // Restoring both bindings is announced once, not once per action.
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(f.saved(ActionType::nextRewrite), (KeyboardShortcut{7, kSuperShift, "X"}));
  EXPECT_EQ(f.saved(ActionType::instantRewrite), (KeyboardShortcut{8, kSuperShift, "C"}));
  EXPECT_EQ(view.recorder(0)->text(), "Super+Shift+X");
  EXPECT_EQ(view.recorder(1)->text(), "Super+Shift+C");
}

TEST(HotkeyRecorder, HotKeysPauseOnlyWhileRecordingInTheActiveWindow) {
  RecorderFixture f;
  platform::testing::FakeHotKeyBackend backend;
  platform::testing::FakeAttentionRequest attention;
  ActionMenuHotkeyBinder binder(f.configuration, ActionMenuActions{},
                                {[] { return false; }, [] { return false; },
                                 [] {
                                   return ActionMenuState{true, true};
                                 }},
                                {&backend, &attention, &f.platform.scheduler, &f.platform.notifications, {}});
  // Runs the binder's queued work so both hot keys are registered before the view exists.
  f.platform.scheduler.runPending();
  HotkeySettingsView& view = f.make(&binder);
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  EXPECT_EQ(backend.active().size(), 2u);
  EXPECT_FALSE(snapshot(view, "settings-shortcuts-idle").isEmpty());

  // Starting a recording unregisters every hot key from the backend.
  view.recorder(1)->click();
  EXPECT_TRUE(binder.isPaused());
  EXPECT_TRUE(backend.active().empty());
  EXPECT_FALSE(snapshot(view, "settings-shortcuts-recording").isEmpty());

  // Another window comes forward: the hot keys work again while the recorder waits.
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  EXPECT_FALSE(binder.isPaused());
  EXPECT_EQ(backend.active().size(), 2u);
  EXPECT_TRUE(view.recorder(1)->isRecording());

  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  EXPECT_TRUE(binder.isPaused());
  // Escape ends recording, which resumes the binder and re-registers both hot keys.
  press(*view.recorder(1), {Qt::Key_Escape, Qt::NoModifier, kXEscape});
  EXPECT_FALSE(binder.isPaused());
  EXPECT_EQ(backend.active().size(), 2u);
}

TEST(KeyRecording, ReadsThePhysicalKeyWhateverTheShiftLevel) {
  // "$" with Shift on the US layout is still the 4 key.
  const KeyRecording four = KeyRecording::interpret(Qt::Key_Dollar, Qt::ShiftModifier, kX4, 0);
  ASSERT_EQ(four.kind, KeyRecording::Kind::record);
  EXPECT_EQ(four.shortcut->keyCode, 21u);
  EXPECT_EQ(four.shortcut->character, QString("4"));
  // All four modifiers fold into one mask; only the combined value is checked.
  EXPECT_EQ(KeyRecording::modifierFlags(Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier),
            0x1E0000u);
  // Each modifier key alone keeps the recorder waiting, even with no modifier flag set and the
  // Shift keycode, so the decision follows the Qt key.
  for (int modifierKey :
       {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta, Qt::Key_Super_L, Qt::Key_CapsLock}) {
    EXPECT_EQ(KeyRecording::interpret(modifierKey, Qt::NoModifier, kXShift, 0).kind, KeyRecording::Kind::keepRecording);
  }
}

}  // namespace
}  // namespace zq::settingstest
