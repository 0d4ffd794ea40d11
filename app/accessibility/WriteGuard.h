#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/accessibility/ApplyRestorationContext.h"
#include "platform/ax/Element.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/foundation/Scheduler.h"
#include "platform/x11/KeyboardSynth.h"

namespace zq {

class AccessibilityService;
class KeyboardInput;
class WrittenTextHighlighter;

// What keeps the follow-up steps of a write safe: the restoration context, the guard every step
// asks first, the once-only restoration bookkeeping, the selection restore (accessibility range
// first, keyboard second), the selection probe, the copy verification, the highlight step and
// the apply log line. Waits serve the event loop (Scheduler::spinFor): the host may be fetching
// the pasted text from us meanwhile. Main thread only.
class WriteGuard {
 public:
  struct RestoreOutcome {
    bool restored = false;
    std::optional<ax::Range> range;  // only when set through accessibility
  };
  // Where a selection was seen: the element reports one, or only a copy gave text (a host that
  // copies the current line when nothing is selected looks the same).
  enum class SelectionSeen { none, byAccessibility, byCopyOnly };
  // A refusal is not a failed proof: after it nothing more may be sent for the write.
  enum class Verification { verified, notVerified, refused };

  // How long the probe waits for the host to copy.
  static constexpr std::chrono::milliseconds kProbeTimeout{250};
  // Steps of the event loop while waiting for a copy.
  static constexpr std::chrono::milliseconds kCopyPollStep{10};
  // The verification waits at least this long, whatever its caller asks.
  static constexpr std::chrono::milliseconds kMinVerifyTimeout{50};
  // After a copy that did not come in time, how long a late one is still watched for, so that it
  // cannot replace the person's clipboard for good.
  static constexpr std::chrono::milliseconds kLateCopyWatch{1500};
  // How long a written text stays highlighted.
  static constexpr double kHighlightSeconds = 1.2;

  WriteGuard(AccessibilityService& service, KeyboardInput& keyboard, platform::Pasteboard& pasteboard,
             WrittenTextHighlighter& highlighter);
  ~WriteGuard();
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;

  // The instance the composition root installed; aborts with a clear message when there is none.
  static WriteGuard& shared();
  static void setShared(WriteGuard* guard);

  AccessibilityService& service() const { return service_; }
  KeyboardInput& keyboard() const { return keyboard_; }
  platform::Pasteboard& pasteboard() const { return pasteboard_; }

  // None without a frontmost application or a focused text element.
  ApplyRestorationContextRef makeApplyRestorationContext(const QString& method);
  // Whether the write's next step may go on; the first refusal cancels the context and logs why.
  bool shouldContinueRestoration(const ApplyRestorationContextRef& context, const QString& method, const QString& stage,
                                 bool requireSelection);
  // True for the first restoration attempt of a context (and always without one).
  bool beginRestorationAttempt(const ApplyRestorationContextRef& context, const QString& method,
                               const QString& strategy);
  // Selects the written text. writtenLength: its UTF-16 length as the host stores it, when that
  // differs from the text's own (line breaks).
  RestoreOutcome restoreSelection(const QString& text, int64_t location, bool keyboardOnly,
                                  const ax::ElementRef& element, const ApplyRestorationContextRef& context,
                                  const QString& method, std::optional<int64_t> writtenLength = std::nullopt);
  // The write paths' own keyboard re-selection of text just written at the caret: once per
  // context, guarded press by press, never in a terminal (Shift+Left edits its command line).
  void reselectWrittenText(const QString& text, const ApplyRestorationContextRef& context, const QString& method);
  // Whether something is selected: accessibility first, else a copy probe. The baseline is the
  // change count read just before and is updated. The person's clipboard comes back whole (every
  // format), and only when the probe changed it; `saved` spares a second fetch of it.
  SelectionSeen detectSelection(int64_t& baseline, const platform::Pasteboard::Contents* saved = nullptr);
  bool hasAXSelection();
  // Copies the selection and compares it with the expected text (line breaks and canonical
  // equivalence aside). Leaves the copied text on the clipboard; the caller restores it.
  Verification verifyByCopy(const QString& expected, const ApplyRestorationContextRef& context, const QString& method,
                            std::chrono::milliseconds timeout);
  static QString trimTrailingNewlines(QString text);
  ax::ElementRef focusedTextElement();
  // A password field has the focus, carries the focused text (a Qt password field inside a
  // frame answers an empty value and is found only by the resolve), or sits in a focused row or
  // frame beside other text (AccessibilityService::secureFieldAtFocus).
  bool isSecureTextFieldFocused();
  void logApply(const QString& method, const QString& stage, std::optional<bool> success, const QString& detail = {});
  void highlightWrittenText(const ApplyRestorationContextRef& context, const QString& method, const QString& stage,
                            const ax::ElementRef& element, std::optional<ax::Range> range, bool requireSelection);

  // Whether a copy keystroke of this write went unanswered (its copy may still come).
  bool copyUnanswered() const { return copyUnanswered_; }
  void resetCopyUnanswered() { copyUnanswered_ = false; }
  // Puts `saved` back when the clipboard changes within kLateCopyWatch and its new owner is the
  // application our last copy keystroke went to (a late copy); any other change ends the watch.
  void watchForLateCopy(const platform::Pasteboard::Contents& saved);
  void stopWatchingForLateCopy();
  // A write puts text on the clipboard: no watch may take that (or the person's next copy) for a
  // late copy. Stops this guard's watch and tells the listener (the capture's watch).
  void noteOwnClipboardWrite();
  void setClipboardWriteListener(std::function<void()> listener) { clipboardWriteListener_ = std::move(listener); }

  // How the application in front takes copy and paste.
  platform::KeyboardSynth::FrontChords frontChords();
  bool terminalInFront() { return frontChords() != platform::KeyboardSynth::FrontChords::editor; }
  // The frontmost application's identifier, "unknown" when there is none.
  QString frontmostBundleIdOrUnknown();

 private:
  // Remembers the application a copy keystroke is about to go to.
  void noteCopyHost();

  AccessibilityService& service_;
  KeyboardInput& keyboard_;
  platform::Pasteboard& pasteboard_;
  WrittenTextHighlighter& highlighter_;
  bool copyUnanswered_ = false;
  // The application the last copy keystroke went to.
  std::optional<int64_t> copyHost_;
  std::function<void()> clipboardWriteListener_;
  std::shared_ptr<platform::WorkItem> lateCopyWatch_;
};

}  // namespace zq
