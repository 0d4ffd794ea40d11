#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureActivationContext.h"
#include "app/accessibility/CapturedText.h"
#include "app/accessibility/SelectionCopy.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

class KeyboardInput;

// Reads the selection by asking the host to copy it: sends the copy keystroke, waits for the
// clipboard to change while serving the event loop (so the host can hand over what it copied),
// takes the copied string and puts back what the person had on the clipboard, every format of
// it. A clipboard that did not change is left exactly as it was. Also reads what the clipboard
// already holds. Main thread only.
class ClipboardCapture {
 public:
  // The first turn of the loop before the copy, so pending input reaches the host first.
  static constexpr std::chrono::milliseconds kInitialSpin{5};
  // How long the host has to copy.
  static constexpr std::chrono::milliseconds kCopyTimeout{300};
  // Steps of the event loop while waiting for the copy.
  static constexpr std::chrono::milliseconds kCopyPollStep{10};
  // After a copy that did not come in time, how long a late one is still watched for, so that
  // it cannot replace the person's clipboard for good.
  static constexpr std::chrono::milliseconds kLateCopyWatch{1500};
  // Logged, without text or length, when a capture stops because a password field has the focus.
  static inline const QString kSecureFieldFocusedLine =
      QStringLiteral("[ZQ-Mac][Capture] Focused element is a secure text field; not capturing");
  // Logged, without text or length, when a password field carries the focused text or sits
  // within reach below the focused element, and the capture stops there.
  static inline const QString kSecureFieldResolvedLine =
      QStringLiteral("[ZQ-Mac][Capture] Text element is a secure text field; not capturing");

  ClipboardCapture(AccessibilityService& service, KeyboardInput& keyboard, platform::Pasteboard& pasteboard);
  ~ClipboardCapture();
  ClipboardCapture(const ClipboardCapture&) = delete;
  ClipboardCapture& operator=(const ClipboardCapture&) = delete;

  // The instance the composition root installed; aborts with a clear message when there is none.
  static ClipboardCapture& shared();
  static void setShared(ClipboardCapture* capture);

  // One copy through the clipboard; nothing when the host copied no text within kCopyTimeout,
  // and nothing, without a keystroke, when a password field has the focus or carries its text.
  // A terminal without a copy chord gets no keystroke: its selection is read from PRIMARY, when
  // it owns PRIMARY. focusChecked: the caller has already looked for a password field.
  std::optional<CapturedText> clipboardCopyWorkflow(bool focusChecked = false);
  // The copy at most once per context: later calls get the first result. A password field at
  // the focus gets no copy and leaves the context as it was.
  std::optional<CapturedText> captureViaClipboardFallback(const CaptureActivationContextRef& context,
                                                          bool focusChecked = false);
  void logClipboardFallbackOnce(const CaptureActivationContextRef& context, bool gotText);
  void showHostileHintOnce(const CaptureActivationContextRef& context);
  // The clipboard route of the read strategies, in the current context or one of its own.
  std::optional<CapturedText> captureSelectionByClipboard();
  // The clipboard's current string, without a keystroke and without changing the clipboard.
  std::optional<CapturedText> readExistingClipboard();
  // What the host's selection holds now, by the same guarded copy: the person's clipboard is put
  // back, and a clipboard the host did not change (nothing selected) is told apart from a copy.
  // Never PRIMARY, which keeps a selection the person has since cleared. No copy is asked of a
  // password field's surroundings, of a terminal, or while a write holds the keyboard.
  SelectionCopy copyCurrentSelection();
  // PRIMARY's text when it belongs to the application in front: that application's own current
  // selection, read without a keystroke and without touching the clipboard. Nothing when another
  // process (or none) owns PRIMARY, or it holds no text; whyNot then says which.
  std::optional<QString> frontmostPrimaryText(QString* whyNot = nullptr);
  // Logs the line that goes with a password field found at the focus (none logs nothing);
  // answers whether the capture must stop.
  static bool logSecureFieldRefusal(AccessibilityService::SecureField where);

 public:
  // A write is putting text on the clipboard: a change from now on is not a late copy.
  void stopWatchingForLateCopy();

 private:
  // Whether a password field has the focus or carries the focused text (and then logs
  // kSecureFieldFocusedLine or kSecureFieldResolvedLine once).
  bool refusesSecureFocus();
  std::optional<CapturedText> readFrontmostPrimary();
  // The copy itself, with the keyboard held by the caller: the copy chord, the wait for the
  // clipboard to change, and the person's clipboard put back (or watched for a late copy).
  // Nothing when the host copied nothing in time.
  std::optional<QString> copyWithKeyboardHeld();
  // Puts `saved` back if the clipboard changes within kLateCopyWatch of now and its new owner is
  // the host that was asked to copy; any other change (the person's own copy, our write) ends
  // the watch.
  void watchForLateCopy(const platform::Pasteboard::Contents& saved, int64_t changeCount, std::optional<int64_t> host);

  AccessibilityService& service_;
  KeyboardInput& keyboard_;
  platform::Pasteboard& pasteboard_;
  platform::Scheduler& scheduler_;
  platform::WorkItemRef lateCopyWatch_;
};

}  // namespace zq
