#pragma once

#include <QPushButton>

#include "app/actionmenu/ActionType.h"

namespace zq {

class HotkeyConfigurationService;

// The button that shows one action's binding and, once clicked, records the next key press as
// its new binding. While recording it holds the focus and takes every key press (Tab and Escape
// included), so nothing reaches the window; the configuration decides whether a recorded
// binding is stored, and the label always shows the stored one.
class HotkeyRecorder : public QPushButton {
  Q_OBJECT

 public:
  static const QString kRecordingLabel;  // "Press keys..."
  static const QString kNoneLabel;       // "None"
  static constexpr int kMinimumLabelWidth = 80;

  HotkeyRecorder(ActionType action, HotkeyConfigurationService& configuration, QWidget* parent = nullptr);

  ActionType action() const { return action_; }
  bool isRecording() const { return recording_; }
  void startRecording();

 signals:
  void recordingChanged(bool recording);

 protected:
  bool event(QEvent* event) override;

 private:
  void handleKeyPress(const QKeyEvent& event);
  void stopRecording();
  void refresh();

  ActionType action_;
  HotkeyConfigurationService& configuration_;
  bool recording_ = false;
};

}  // namespace zq
