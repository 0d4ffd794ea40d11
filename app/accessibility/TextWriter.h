#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "app/accessibility/ApplyRestorationContext.h"
#include "app/accessibility/CapturedText.h"
#include "platform/ax/Element.h"

namespace zq {

class WriteGuard;

// Writes a rewrite back into the application in front: splicing the element's value, setting its
// selected text, pasting, deleting then pasting, or typing. Each write re-selects what it wrote,
// proves it where the path can, and highlights it, every follow-up step asking the write guard
// first. Every wait serves the event loop. Answers whether the text was written. Main thread only.
//
// In a terminal only the paste and the typing are sent (its own paste chord; the text also in
// PRIMARY for the terminals that paste it): Backspace, Shift+Left, a copy or a typed Return would
// edit or run its command line.
class TextWriter {
 public:
  // After a Backspace, before the paste.
  static constexpr std::chrono::milliseconds kAfterDelete{40};
  // After the paste chord, before the selection is restored.
  static constexpr std::chrono::milliseconds kAfterPaste{70};
  // The bare paste step waits this long for the host to take the paste.
  static constexpr std::chrono::milliseconds kPasteSettle{100};
  // The plain paste waits this long before re-selecting.
  static constexpr std::chrono::milliseconds kPlainPasteSettle{150};
  // After a fallback paste of the selected-text write, before its own restore.
  static constexpr std::chrono::milliseconds kFallbackSettle{50};
  // How long the copy verification of delete-then-paste may take.
  static constexpr std::chrono::milliseconds kVerifyTimeout{180};
  // The person's clipboard comes back this long after a delete-then-paste (the host may still be
  // reading the paste from us).
  static constexpr std::chrono::milliseconds kClipboardRestoreDelay{40};

  explicit TextWriter(WriteGuard& guard);
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // The instance the composition root installed; aborts with a clear message when there is none.
  static TextWriter& shared();
  static void setShared(TextWriter* writer);

  // --- Selected text ---
  bool replaceSelectedText(const QString& text, ApplyRestorationContextRef context = nullptr);
  bool pasteSmart(const QString& text, int64_t location, bool keyboardRestore);

  // --- Paste ---
  bool pasteClipboardText(const QString& text);
  bool insertByPlainPaste(const QString& text);
  // location: where the pasted text begins (UTF-16), known only from a range read from the
  // element's selection. Without it the paste goes over the host's selection and nothing is
  // selected by offset: the written text is re-selected by keyboard.
  bool insertByDeleteThenPaste(const QString& text, std::optional<int64_t> location, bool keyboardRestore);

  // --- Typing ---
  bool insertByTyping(const QString& text);

  // --- Range splice ---
  bool replaceSelectedTextSmart(const QString& text, const ApplyRestorationContextRef& context);
  // expectedSelection: what the range held when captured; the splice is refused when the value
  // holds something else there now.
  bool replaceSelectedTextInFull(int64_t location, int64_t length, const QString& text,
                                 const ApplyRestorationContextRef& context,
                                 const std::optional<QString>& expectedSelection = std::nullopt);
  bool insertByAXSmart(const QString& text, const std::optional<CapturedText>& captured);

 private:
  // Another write or a capture holds the synthetic keyboard: this write started inside it.
  static void logKeyboardBusy();
  struct PasteOutcome {
    bool written = false;
    // The guard stopped a follow-up step: the person moved on, and nothing more may be sent.
    bool refused = false;
  };
  PasteOutcome deleteThenPaste(const QString& text, std::optional<int64_t> location, bool keyboardRestore);
  PasteOutcome pasteSmartOutcome(const QString& text, std::optional<int64_t> location, bool keyboardRestore);
  // Clipboard (and PRIMARY for terminals that paste it) hold the text; answers whether it took.
  bool putOnClipboard(const QString& text);
  // The fallback paste of the selected-text write after its accessibility write failed or was
  // not seen (paths B and C).
  bool fallbackPaste(const QString& text, std::optional<int64_t> location, bool keyboardOnly,
                     const ax::ElementRef& element, const ApplyRestorationContextRef& context,
                     const QString& pasteStage, const QString& highlightStage);
  enum class SpliceKind { currentSelection, capturedRange };
  bool splice(SpliceKind kind, std::optional<ax::Range> givenRange, const QString& text,
              const ApplyRestorationContextRef& context, const std::optional<QString>& expectedSelection);

  WriteGuard& guard_;
};

}  // namespace zq
