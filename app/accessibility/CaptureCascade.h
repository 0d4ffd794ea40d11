#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "app/accessibility/CapturedText.h"

namespace zq {

class AccessibilityService;
class ClipboardCapture;

// Reads the selection, the text around it and the whole text from the focused element of the
// application in front, trying one accessibility route after another (text markers, range and
// value, string for range, attributed string, selected text), because applications expose their
// text in different ways. The full capture falls back to a copy through the clipboard; the
// AX-only capture never touches the clipboard. Both follow the capture-context rule: they reuse
// the current context or begin (and end) one of their own. Main thread only.
class CaptureCascade {
 public:
  // Units of surrounding text kept on each side of the selection.
  static constexpr int64_t kContextRadius = 1000;
  // How far the target element is looked for around the focused one.
  static constexpr int kResolveDepth = 3;
  // Logged, without text or length, when the element that carries the focused text is a
  // password field and the capture stops there.
  static inline const QString kSecureFieldResolvedLine =
      QStringLiteral("[ZQ-Mac][Capture] Text element is a secure text field; not capturing");

  CaptureCascade(AccessibilityService& service, ClipboardCapture& clipboard);
  CaptureCascade(const CaptureCascade&) = delete;
  CaptureCascade& operator=(const CaptureCascade&) = delete;

  // The instance the composition root installed; aborts with a clear message when there is none.
  static CaptureCascade& shared();
  static void setShared(CaptureCascade* cascade);

  std::optional<CapturedText> captureSelection();
  std::optional<CapturedText> captureSelectionAXOnly();

  // Up to radius UTF-16 units before the selection (location, length), the selection, and up to
  // radius units after it, cut at the ends of the text; the whole text when a bound would split
  // a surrogate pair.
  static QString contextWindow(const QString& text, int64_t location, int64_t length, int64_t radius);

 private:
  std::optional<CapturedText> capture(bool axOnly);

  AccessibilityService& service_;
  ClipboardCapture& clipboard_;
};

}  // namespace zq
