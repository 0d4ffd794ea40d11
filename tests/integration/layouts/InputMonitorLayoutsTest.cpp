// The input monitors name keys the same under every layout people keep: the review window's
// chords (Super+Alt+Return, Super+Alt+BackSpace) and a letter key, pressed on the keyboard while
// another program or one of our windows has the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <memory>

#include "platform/x11/KeyboardSynth.h"
#include "platform/x11/X11InputMonitor.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/integration/hosts/KeyboardLayoutScope.h"

// X11 last: it defines None, Bool and KeyPress.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace zq {
namespace {

using platform::KeyboardSynth;
using testsupport::KeyboardLayoutScope;
using testsupport::waitUntil;

const bool kUseDisplay = testsupport::useSessionDisplay();

constexpr std::chrono::milliseconds kSettleTimeout{5000};
// The key in the C place of the keyboard (evdev key codes, the same in every layout here).
constexpr unsigned kCKey = 54;
constexpr uint64_t kReviewFlags = KeyboardSynth::Flag::Command | KeyboardSynth::Flag::Option;

struct Layout {
  const char* name;
  const char* layouts;
  int group;
};
constexpr Layout kLayouts[] = {
    {"Us", "us", 0},
    {"UsRuSecondGroup", "us,ru", 1},
    {"RuUs", "ru,us", 0},
    {"De", "de", 0},
};

// Presses keys on the session's keyboard as a person would.
class Keyboard {
 public:
  Keyboard() : display_(XOpenDisplay(nullptr)) {}
  ~Keyboard() {
    if (display_) XCloseDisplay(display_);
  }
  bool connected() const { return display_ != nullptr; }
  // Holds the modifiers (by keysym), presses and releases the key, lets the modifiers go.
  void press(unsigned keycode, const QList<KeySym>& modifiers = {}) {
    for (KeySym modifier : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, 0);
    XTestFakeKeyEvent(display_, keycode, True, 0);
    XTestFakeKeyEvent(display_, keycode, False, 0);
    for (KeySym modifier : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), False, 0);
    XSync(display_, False);
  }
  unsigned keycode(KeySym keysym) const { return XKeysymToKeycode(display_, keysym); }
  // The window that has the keyboard, by the server's word.
  unsigned long focusedWindow() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }

 private:
  Display* display_;
};

struct Seen {
  uint16_t keyCode;
  uint64_t flags;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "key " << s.keyCode << " flags 0x" << std::hex << s.flags << std::dec;
}
void PrintTo(const Layout& l, std::ostream* os) { *os << '"' << l.layouts << "\" group " << l.group; }

class InputMonitorLayoutsTest : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keyboard.connected()) << "needs scripts/with-x-session";
    layoutScope = std::make_unique<KeyboardLayoutScope>(QString::fromLatin1(GetParam().layouts), GetParam().group);
    ASSERT_TRUE(layoutScope->applied()) << layoutScope->error().toStdString();
    monitor = std::make_unique<platform::X11InputMonitor>();
    ASSERT_TRUE(monitor->hasGlobalPresses());
  }
  void TearDown() override {
    monitor.reset();
    layoutScope.reset();
  }

  // The review chords and the C key, pressed in turn.
  void pressKeys() {
    keyboard.press(keyboard.keycode(XK_Return), {XK_Super_L, XK_Alt_L});
    keyboard.press(keyboard.keycode(XK_BackSpace), {XK_Super_L, XK_Alt_L});
    keyboard.press(kCKey);
  }
  const QList<Seen> expected{{KeyboardSynth::Key::Return, kReviewFlags},
                             {KeyboardSynth::Key::Delete, kReviewFlags},
                             {KeyboardSynth::Key::C, 0}};

  Keyboard keyboard;
  std::unique_ptr<KeyboardLayoutScope> layoutScope;
  std::unique_ptr<platform::X11InputMonitor> monitor;
  QList<Seen> seen;
};

TEST_P(InputMonitorLayoutsTest, GlobalMonitorNamesKeysByTheKey) {
  const auto token = monitor->addGlobalKeyDownMonitor([this](const platform::KeyDown& key) {
    seen.append({key.keyCode, key.modifierFlags});
  });
  pressKeys();
  waitUntil([&] { return seen.size() >= expected.size(); }, kSettleTimeout);
  EXPECT_EQ(seen, expected);
}

TEST_P(InputMonitorLayoutsTest, LocalMonitorNamesKeysByTheKey) {
  QLineEdit field;
  field.show();
  field.activateWindow();
  field.setFocus();
  ASSERT_TRUE(waitUntil(
      [&] { return field.hasFocus() && QApplication::focusWindow() && keyboard.focusedWindow() == field.winId(); },
      kSettleTimeout))
      << "our window never got the keyboard";
  const auto token = monitor->addLocalKeyDownMonitor([this](const platform::KeyDown& key) {
    seen.append({key.keyCode, key.modifierFlags});
    return false;
  });
  pressKeys();
  waitUntil([&] { return seen.size() >= expected.size(); }, kSettleTimeout);
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, InputMonitorLayoutsTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zq
