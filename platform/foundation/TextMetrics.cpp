#include "platform/foundation/TextMetrics.h"

#include <QTextBoundaryFinder>

namespace zq {

qsizetype graphemeCount(const QString& text, qsizetype stopAfter) {
  if (text.isEmpty()) return 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  // Every boundary after the start closes one grapheme.
  while (finder.toNextBoundary() != -1) {
    if (++count > stopAfter) break;
  }
  return count;
}

}  // namespace zq
