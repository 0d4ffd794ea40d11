#pragma once

namespace zq::platform {

// Arguments the desktop passes to the application program.
struct LaunchArguments {
  // The application menu's "Keyboard Shortcuts" action: open that window (in the copy that runs).
  static constexpr char kKeyboardShortcuts[] = "--keyboard-shortcuts";
};

}  // namespace zq::platform
