#include "app/accessibility/CapturedText.h"

namespace zq {

CapturedText CapturedText::selectionOnly(const QString& text, Origin origin) {
  return CapturedText{text, text, text, ax::Range{0, text.size()}, false, origin};
}

}  // namespace zq
