#pragma once

#include <QSize>
#include <memory>

#include "app/settings/SettingsWindowServices.h"

namespace zq {

class HotkeySettingsView;
class SettingsWindowPresenter;

// Hosts the "Keyboard Shortcuts" window: built once, 500 × 400 and not resizable, centred; shown
// in front under the regular policy and kept, with its recorders' state, after closing.
class HotkeySettingsWindowController {
 public:
  static constexpr QSize kContentSize{500, 400};

  // `binder` is paused while a recorder records in the active window; it may be null.
  HotkeySettingsWindowController(const SettingsWindowServices& services, ActionMenuHotkeyBinder* binder);
  ~HotkeySettingsWindowController();

  void show();
  HotkeySettingsView& window() { return *window_; }
  SettingsWindowPresenter& presenter() { return *presenter_; }

 private:
  std::unique_ptr<HotkeySettingsView> window_;
  std::unique_ptr<SettingsWindowPresenter> presenter_;
};

}  // namespace zq
