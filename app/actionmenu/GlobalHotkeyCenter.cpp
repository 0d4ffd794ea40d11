/*
 * Owns the system-wide hot keys. registerHotKey hands a combination to the backend under a fresh
 * number and remembers its handlers, and the backend calls back into handleHotKeyEvent, which
 * looks the number up and runs the press or release handler. unregisterAll drops everything and
 * restarts numbering, so callers rebuild the whole set rather than removing single keys. The
 * backend, scheduler and attention request are held by reference and must outlive this object.
 */
#include "app/actionmenu/GlobalHotkeyCenter.h"

#include "app/actionmenu/KeyboardShortcut.h"
#include "platform/desktop/AttentionRequest.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

using platform::HotKeyBackend;

GlobalHotkeyCenter::GlobalHotkeyCenter(HotKeyBackend& backend, platform::Scheduler& scheduler,
                                       platform::AttentionRequest& attention)
    : backend_(backend), scheduler_(scheduler), attention_(attention) {
  handlerToken_ =
      backend_.installEventHandler([this](const HotKeyBackend::Event& event) { return handleHotKeyEvent(event); });
}

GlobalHotkeyCenter::~GlobalHotkeyCenter() {
  // The event handler captures this, so it is dropped first and no event reaches a half-torn-down
  // object while the keys are released.
  handlerToken_.reset();
  for (const std::optional<HotKeyBackend::HotKeyRef>& ref : hotKeyRefs_) {
    if (ref) backend_.unregisterHotKey(*ref);
  }
}

// e.g. command plus shift flags (0x120000) become kCmdKey | kShiftKey; any other bit maps to
// nothing.
uint32_t GlobalHotkeyCenter::carbonModifiers(uint64_t flags) {
  uint32_t result = 0;
  if (flags & KeyboardShortcut::kCommand) result |= HotKeyBackend::kCmdKey;
  if (flags & KeyboardShortcut::kShift) result |= HotKeyBackend::kShiftKey;
  if (flags & KeyboardShortcut::kOption) result |= HotKeyBackend::kOptionKey;
  if (flags & KeyboardShortcut::kControl) result |= HotKeyBackend::kControlKey;
  return result;
}

bool GlobalHotkeyCenter::registerHotKey(uint32_t keyCode, uint64_t modifiers, const std::optional<QString>& name,
                                        PressHandler onPress, ReleaseHandler onRelease) {
  const uint32_t mask = carbonModifiers(modifiers & KeyboardShortcut::kSignificantModifiers);
  // The number is taken before the backend answers, so a failed registration leaves a gap: after a
  // failure on 1, the next success gets 2.
  const uint32_t id = nextId_++;
  HotKeyBackend::HotKeyRef ref = 0;
  const int32_t status = backend_.registerHotKey(keyCode, mask, {kSignature, id}, ref);
  if (status != HotKeyBackend::kNoErr) {
    const QString detail =
        QStringLiteral("hotkey (keyCode=%1, flags=%2). OSStatus=%3").arg(keyCode).arg(mask).arg(status);
    if (name) {
      logLine(QStringLiteral("[ZQ-Mac][Hotkeys] Failed to register ") + *name + QLatin1Char(' ') + detail);
    } else {
      logLine(QStringLiteral("[ZQ-Mac][Hotkeys] Failed to register ") + detail);
    }
    // Only the attention object is captured, so the later call does not depend on this center; the
    // attention request must still exist when the scheduler runs it.
    platform::AttentionRequest* attention = &attention_;
    const QString chord = KeyboardShortcut{keyCode, modifiers, std::nullopt}.linuxLabel();
    scheduler_.async([attention, chord]() { attention->requestCriticalAttention(chord); });
    return false;
  }
  hotKeyRefs_.push_back(ref);
  pressHandlers_[id] = std::move(onPress);
  // An empty release handler is never stored, so release events for this number end as not
  // handled.
  if (onRelease) releaseHandlers_[id] = std::move(onRelease);
  if (name) logLine(QStringLiteral("[ZQ-Mac][Hotkeys] Successfully registered ") + *name + QStringLiteral(" hotkey"));
  return true;
}

void GlobalHotkeyCenter::unregisterAll() {
  for (const std::optional<HotKeyBackend::HotKeyRef>& ref : hotKeyRefs_) {
    if (ref) backend_.unregisterHotKey(*ref);
  }
  hotKeyRefs_.clear();
  pressHandlers_.clear();
  releaseHandlers_.clear();
  nextId_ = 1;
}

int32_t GlobalHotkeyCenter::handleHotKeyEvent(const std::optional<HotKeyBackend::Event>& event) {
  if (!event) return HotKeyBackend::kNoErr;
  // The signature is not compared: only the number tells our hot keys apart.
  const uint32_t id = event->hotKeyID ? event->hotKeyID->id : 0;
  const QString number = QString::number(id);
  if (event->kind == HotKeyBackend::EventKind::released) {
    if (const auto found = releaseHandlers_.find(id); found != releaseHandlers_.end()) {
      logLine(QStringLiteral("[ZQ-Mac][Hotkeys] Received hotkey release id=") + number);
      const ReleaseHandler handler = found->second;  // the handler may re-register everything
      handler();
      return HotKeyBackend::kNoErr;
    }
  } else if (event->kind == HotKeyBackend::EventKind::pressed) {
    if (const auto found = pressHandlers_.find(id); found != pressHandlers_.end()) {
      logLine(QStringLiteral("[ZQ-Mac][Hotkeys] Received hotkey press id=") + number);
      // Copied for the same reason as the release handler: a call that clears the maps would
      // otherwise destroy the function while it runs.
      const PressHandler handler = found->second;
      // A press handler that answers false lets the event pass on as not handled.
      return handler() ? HotKeyBackend::kNoErr : HotKeyBackend::kEventNotHandledErr;
    }
  }
  logLine(QStringLiteral("[ZQ-Mac][Hotkeys] Hotkey event id=") + number + QStringLiteral(" has no registered handler"));
  return HotKeyBackend::kEventNotHandledErr;
}

}  // namespace zq
