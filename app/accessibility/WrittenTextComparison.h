#pragma once

#include <QString>

namespace zq {

// Hosts store text their own way: a Qt text document keeps CR LF as one break, an editor may
// decompose accents. What was written and what is read back are compared as the same text when
// they are canonically equivalent with every line-break form (CR LF, CR, LF) counted as one.
class WrittenTextComparison {
 public:
  WrittenTextComparison() = delete;

  // NFC with CR LF and lone CR turned into LF.
  static QString comparable(const QString& text);
  static bool same(const QString& a, const QString& b);
};

}  // namespace zq
