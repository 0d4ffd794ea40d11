#include "app/diff/CanonicalText.h"

namespace zq {

namespace {
// Below this code point every character is its own NFC form and composes with nothing before
// it; the first combining marks start here.
constexpr char16_t kFirstNormalizationSensitive = 0x0300;
}  // namespace

bool CanonicalText::isTriviallyNormalized(QStringView text) {
  for (QChar c : text) {
    if (c.unicode() >= kFirstNormalizationSensitive) return false;
  }
  return true;
}

bool CanonicalText::equal(QStringView a, QStringView b) {
  if (a == b) return true;
  if (isTriviallyNormalized(a) && isTriviallyNormalized(b)) return false;
  return a.toString().normalized(QString::NormalizationForm_C) == b.toString().normalized(QString::NormalizationForm_C);
}

QStringView CanonicalText::nfc(QStringView text, std::vector<QString>& storage) {
  if (isTriviallyNormalized(text)) return text;
  QString normalized = text.toString().normalized(QString::NormalizationForm_C);
  if (normalized == text) return text;
  storage.push_back(std::move(normalized));
  return storage.back();
}

}  // namespace zq
