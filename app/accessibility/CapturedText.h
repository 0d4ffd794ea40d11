#pragma once

#include <QString>

#include "platform/ax/Value.h"

namespace zq {

// The result of every capture: the selection, a window of text around it, the whole text it was
// found in, and the selection's range in that whole text (UTF-16 code units).
struct CapturedText {
  QString selectedText;
  QString contextText;
  QString fullText;
  ax::Range range;
  // Whether range was read from the element's "AXSelectedTextRange": only then does it say where
  // the selection sits in the element's value. Clipboard captures carry (0, length) and inferred
  // ranges the first occurrence of the text, which may be another place.
  bool rangeIsSelection = false;
  // Where the text came from: the element's own selection as accessibility reports it, the
  // host's selection taken by a copy (or its PRIMARY selection), or whatever the clipboard
  // already held, taken from no selection at all. An apply checks the place it writes to by it.
  enum class Origin { accessibility, hostSelection, clipboard };
  Origin origin = Origin::accessibility;

  // A selection that is its own context and full text, at (0, UTF-16 length): what the
  // clipboard routes and an inferred range give.
  static CapturedText selectionOnly(const QString& text, Origin origin = Origin::accessibility);

  bool operator==(const CapturedText&) const = default;
};

}  // namespace zq
