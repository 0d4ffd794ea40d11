#include "app/accessibility/CapturedText.h"

namespace zq {

CapturedText CapturedText::selectionOnly(const QString& text) {
  return CapturedText{text, text, text, ax::Range{0, text.size()}};
}

}  // namespace zq
