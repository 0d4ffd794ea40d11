#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "app/settings/HotkeyRecorder.h"
#include "app/settings/HotkeySettingsView.h"
#include "app/settings/HotkeySettingsWindowController.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/support/QtPrinters.h"

namespace zq::shelltest {
namespace {

// X keycode of the comma key on the standard evdev keyboard, and its virtual key code.
constexpr uint32_t kXComma = 59;
constexpr uint16_t kCommaKeyCode = 43;

// One of our windows with the focus: counts the key presses that reach it.
class KeyTarget final : public QWidget {
 public:
  int presses = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++presses;
    event->accept();
  }
};

// Delivers a key press as the window system does: the shortcut check first, then the press.
void pressComma(QWidget& target, Qt::KeyboardModifiers modifiers) {
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Comma, modifiers, kXComma, 0, 0);
  QApplication::sendEvent(&target, &override);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Comma, modifiers, kXComma, 0, 0);
  QApplication::sendEvent(&target, &press);
}

bool shortcutsWindowShown(AppDelegate& delegate) {
  HotkeySettingsWindowController* settings = delegate.menuHandler().hotkeySettingsController();
  return settings && settings->window().isVisible();
}

// Ctrl with the comma key alone opens "Keyboard Shortcuts" and is taken; with any other modifier
// it is another chord, which the window it was typed in gets. Caps Lock, Num Lock and the keypad
// change nothing.
TEST(KeyboardShortcutsKey, OnlyCtrlCommaOpensTheShortcutsWindow) {
  struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool opens;
  };
  const Case cases[] = {
      {"Ctrl+,", Qt::ControlModifier, true},
      {"Ctrl+, on the keypad", Qt::ControlModifier | Qt::KeypadModifier, true},
      {"Ctrl+Shift+,", Qt::ControlModifier | Qt::ShiftModifier, false},
      {"Ctrl+Alt+,", Qt::ControlModifier | Qt::AltModifier, false},
      {"Ctrl+Super+,", Qt::ControlModifier | Qt::MetaModifier, false},
      {",", Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    ShellFixture f;
    AppDelegate delegate(f.services());
    {
      StdoutCapture quiet;  // start-up's log lines; assertion messages stay visible
      delegate.performStartup();
    }
    KeyTarget window;
    pressComma(window, c.modifiers);
    EXPECT_EQ(shortcutsWindowShown(delegate), c.opens) << c.name;
    EXPECT_EQ(window.presses, c.opens ? 0 : 1) << c.name;
  }
}

// In the shortcuts window itself Ctrl+, is a chord like any other: a recorder that records takes
// it as its binding.
TEST(KeyboardShortcutsKey, InTheShortcutsWindowTheRecorderTakesCtrlComma) {
  ShellFixture f;
  AppDelegate delegate(f.services());
  {
    StdoutCapture quiet;
    delegate.performStartup();
  }
  KeyTarget window;
  pressComma(window, Qt::ControlModifier);
  ASSERT_TRUE(shortcutsWindowShown(delegate));
  HotkeyRecorder& recorder = *delegate.menuHandler().hotkeySettingsController()->window().recorder(0);
  recorder.click();
  ASSERT_TRUE(recorder.isRecording());

  pressComma(recorder, Qt::ControlModifier);
  EXPECT_FALSE(recorder.isRecording());
  const auto& shortcuts = f.hotkeyConfiguration->shortcuts();
  const auto stored = shortcuts.find(recorder.action());
  ASSERT_NE(stored, shortcuts.end());
  EXPECT_EQ(stored->second.keyCode, kCommaKeyCode);
  EXPECT_EQ(stored->second.modifiers, KeyboardShortcut::kControl);
}

}  // namespace
}  // namespace zq::shelltest
