#pragma once

#include <QWidget>
#include <vector>

namespace zq {

class ActionMenuHotkeyBinder;
class HotkeyConfigurationService;
class HotkeyRecorder;

// The "Keyboard Shortcuts" window's content: one recorder per hot-key action and "Reset to
// Defaults". Our own global hot keys would take a registered combination before the recorder
// sees it, so while a recorder records and this window is active the hot keys are paused, and
// they come back when recording ends or the window loses the focus.
class HotkeySettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFormWidth = 450;

  // `binder` may be null (no hot keys are bound); then nothing is paused.
  HotkeySettingsView(HotkeyConfigurationService& configuration, ActionMenuHotkeyBinder* binder,
                     QWidget* parent = nullptr);
  ~HotkeySettingsView() override;

  const std::vector<HotkeyRecorder*>& recorders() const { return recorders_; }
  HotkeyRecorder* recorder(int index) const { return recorders_.at(size_t(index)); }
  QWidget* resetButton() const { return resetButton_; }
  // Both defaults, repaired as loading would, announced (the hot keys follow) and saved.
  void resetToDefaults();

 protected:
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateHotkeyPause();

  HotkeyConfigurationService& configuration_;
  ActionMenuHotkeyBinder* binder_;
  std::vector<HotkeyRecorder*> recorders_;
  QWidget* resetButton_ = nullptr;
};

}  // namespace zq
