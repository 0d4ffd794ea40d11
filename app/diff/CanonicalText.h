#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace zq {

// Canonical equivalence of Unicode text, decided on NFC forms.
class CanonicalText {
 public:
  // True when the two texts are canonically equivalent.
  static bool equal(QStringView a, QStringView b);

  // The NFC form of `text`. Text that is already NFC is returned as the same view without a
  // copy; otherwise the normalised copy is kept in `storage` and a
  // view of it is returned (moving a QString keeps its buffer, so the view stays valid while
  // `storage` grows).
  static QStringView nfc(QStringView text, std::vector<QString>& storage);

  // True when no code unit can take part in normalisation (everything below U+0300).
  static bool isTriviallyNormalized(QStringView text);
};

}  // namespace zq
