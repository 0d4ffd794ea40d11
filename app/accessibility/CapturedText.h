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

  // A selection that is its own context and full text, at (0, UTF-16 length): what the
  // clipboard routes and an inferred range give.
  static CapturedText selectionOnly(const QString& text);

  bool operator==(const CapturedText&) const = default;
};

}  // namespace zq
