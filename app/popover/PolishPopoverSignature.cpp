/*
 * Builds the strings that tell one selection from another. The signature joins the trimmed
 * selected text, cut to whole grapheme clusters, with its location and length. The token adds the
 * mouse-up time to a signature.
 */
#include "app/popover/PolishPopoverSignature.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace zq {

namespace {

QString firstGraphemes(const QString& text, int count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype next = finder.toNextBoundary();
    // When the text has fewer clusters than `count`, the whole text is kept.
    if (next < 0) return text;
    end = next;
  }
  // Cutting at a cluster boundary keeps an accented letter or an emoji sequence whole instead of
  // splitting its code units.
  return text.left(end);
}

}  // namespace

QString PolishPopoverSignature::selectionSignature(const std::optional<QString>& text, int64_t location,
                                                   int64_t length) {
  // A missing text counts as empty, giving a signature such as "|12|0".
  const QString kept = firstGraphemes(text.value_or(QString()).trimmed(), kMaxCharacters);
  return kept + u'|' + QString::number(location) + u'|' + QString::number(length);
}

QString PolishPopoverSignature::telemetryToken(const QString& signature, double mouseUpTime) {
  // Uses the shortest form that reads back exactly, so 12.5 prints as "12.5" and not "12.500000".
  return signature + u'|' + QString::number(mouseUpTime, 'g', QLocale::FloatingPointShortest);
}

}  // namespace zq
