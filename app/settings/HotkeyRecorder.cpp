/*
 * A click starts recording, which takes the focus and recolours the label. While recording, the
 * overridden event handler swallows shortcut overrides, key presses and key releases. Each press
 * goes through KeyRecording and leads to a cancel, a clear or a store in the configuration
 * service; recording stops after any outcome except keepRecording. The label is rebuilt from the
 * service on every shortcutsChanged, so it shows what was stored rather than what was pressed.
 */
#include "app/settings/HotkeyRecorder.h"

#include <QKeyEvent>

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/settings/KeyRecording.h"
#include "app/ui/SystemColors.h"

namespace zq {

const QString HotkeyRecorder::kRecordingLabel = QStringLiteral("Press keys...");
const QString HotkeyRecorder::kNoneLabel = QStringLiteral("None");

HotkeyRecorder::HotkeyRecorder(ActionType action, HotkeyConfigurationService& configuration, QWidget* parent)
    : QPushButton(parent), action_(action), configuration_(configuration) {
  setMinimumWidth(kMinimumLabelWidth);
  // Only a click starts recording; the keyboard cannot press it by accident while tabbing.
  setFocusPolicy(Qt::ClickFocus);
  // Not auto-default, so it never becomes the default button that Return presses.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, &HotkeyRecorder::startRecording);
  connect(&configuration_, &HotkeyConfigurationService::shortcutsChanged, this, &HotkeyRecorder::refresh);
  refresh();
}

void HotkeyRecorder::startRecording() {
  // A second start while recording does nothing and emits no second recordingChanged.
  if (recording_) return;
  recording_ = true;
  // startRecording can be called without a click, so the focus is taken explicitly; key events
  // only reach the focused widget.
  setFocus(Qt::OtherFocusReason);
  refresh();
  emit recordingChanged(true);
}

void HotkeyRecorder::stopRecording() {
  // This guard makes stop idempotent, so recordingChanged(false) follows only a real start.
  if (!recording_) return;
  recording_ = false;
  refresh();
  emit recordingChanged(false);
}

bool HotkeyRecorder::event(QEvent* event) {
  if (recording_) {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Claims the key before any shortcut or the focus chain (Tab) can act on it.
        event->accept();
        return true;
      case QEvent::KeyPress:
        handleKeyPress(static_cast<const QKeyEvent&>(*event));
        return true;
      case QEvent::KeyRelease:
        // Releases are consumed as well, so no key reaches the button's own handling while
        // recording.
        return true;
      default:
        break;
    }
  }
  return QPushButton::event(event);
}

void HotkeyRecorder::handleKeyPress(const QKeyEvent& event) {
  const KeyRecording recording = KeyRecording::interpret(event);
  switch (recording.kind) {
    case KeyRecording::Kind::keepRecording:
      // A lone modifier, or a key with no physical code: recording continues and no signal is
      // sent.
      return;
    case KeyRecording::Kind::cancel:
      // Cancel changes nothing in the service; stopRecording then restores the stored label.
      break;
    case KeyRecording::Kind::clear:
      configuration_.setShortcut(action_, std::nullopt);
      break;
    case KeyRecording::Kind::record:
      // A conflicting or reserved binding is not stored; the label then shows the one kept.
      configuration_.setShortcut(action_, recording.shortcut);
      break;
  }
  stopRecording();
}

void HotkeyRecorder::refresh() {
  QPalette colours = palette();
  if (recording_) {
    setText(kRecordingLabel);
    colours.setColor(QPalette::ButtonText, SystemColors::accent().resolve(colours));
  } else if (const auto found = configuration_.shortcuts().find(action_); found != configuration_.shortcuts().end()) {
    setText(found->second.linuxLabel());
    colours.setColor(QPalette::ButtonText, SystemColors::primary().resolve(colours));
  } else {
    setText(kNoneLabel);
    colours.setColor(QPalette::ButtonText, SystemColors::secondary().resolve(colours));
  }
  setPalette(colours);
}

}  // namespace zq
