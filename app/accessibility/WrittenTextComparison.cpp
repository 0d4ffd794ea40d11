/*
 * Compares texts after NFC and line-break folding, trying plain equality first.
 */
#include "app/accessibility/WrittenTextComparison.h"

namespace zq {

QString WrittenTextComparison::comparable(const QString& text) {
  QString out = text.normalized(QString::NormalizationForm_C);
  // CR LF must go first: the lone-CR pass would otherwise turn each one into two breaks.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

bool WrittenTextComparison::same(const QString& a, const QString& b) {
  return a == b || comparable(a) == comparable(b);
}

}  // namespace zq
