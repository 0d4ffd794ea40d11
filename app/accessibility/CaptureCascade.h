#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "app/accessibility/CapturedText.h"
#include "platform/ax/Element.h"

namespace zq {

class AccessibilityService;
class ClipboardCapture;

// Reads the selection, the text around it and the whole text from the focused element of the
// application in front, trying one accessibility route after another (text markers, range and
// value, string for range, attributed string, selected text), because applications expose their
// text in different ways. The full capture falls back to a copy through the clipboard; the
// AX-only capture never touches the clipboard. Both follow the capture-context rule: they reuse
// the current context or begin (and end) one of their own. Main thread only.
//
// Hosts report selections that are wrong in ways a single read cannot see. A selection is not
// trusted (the full capture copies instead, the AX-only capture gives nothing) when:
// - the element reports a caret at neither end of it ("caret");
// - a text object beside the element also reports a selection, so it spans objects ("siblings");
// - the application in front owns PRIMARY and PRIMARY holds other text ("primary"; line breaks
//   compared as one form).
class CaptureCascade {
 public:
  // Units of surrounding text kept on each side of the selection.
  static constexpr int64_t kContextRadius = 1000;
  // How far the target element is looked for around the focused one.
  static constexpr int kResolveDepth = 3;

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
  // Which check the selection read from target fails; nothing when it passes them all.
  std::optional<QString> selectionDoubt(const ax::ElementRef& target, const QString& selectedText);

  AccessibilityService& service_;
  ClipboardCapture& clipboard_;
};

}  // namespace zq
