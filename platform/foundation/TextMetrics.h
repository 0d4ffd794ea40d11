#pragma once

#include <QString>
#include <limits>

namespace zq {

// Characters as people count them (grapheme clusters), not UTF-16 units or bytes. Counting stops
// once it passes stopAfter, for callers that only need to know whether a limit is exceeded.
qsizetype graphemeCount(const QString& text, qsizetype stopAfter = std::numeric_limits<qsizetype>::max());

}  // namespace zq
