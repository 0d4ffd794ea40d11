/*
 * Runs the polish rules as successive regex passes over one working copy of the text. Fixed
 * patterns are static and compiled once. Each misspelling pattern is built anew on every call.
 * Plain QString::replace handles the rules whose replacement is fixed. replaceEach handles the
 * rules whose replacement depends on the matched text.
 */
#include "tools/dev-backend/RewritePolish.h"

#include <QRegularExpression>
#include <functional>
#include <utility>

namespace zq::devbackend {
namespace {

// Wrong spelling -> right spelling, all lower case.
const std::pair<const char*, const char*> kMisspellings[] = {
    {"teh", "the"},
    {"recieve", "receive"},
    {"recieved", "received"},
    {"definately", "definitely"},
    {"seperate", "separate"},
    {"occured", "occurred"},
    {"untill", "until"},
    {"wich", "which"},
    {"thier", "their"},
    {"becuase", "because"},
    {"adress", "address"},
    {"tommorow", "tomorrow"},
    {"goverment", "government"},
    {"accomodate", "accommodate"},
    {"alot", "a lot"},
    {"beleive", "believe"},
};

// With Unicode properties, \b and \p{Lu}/\p{Ll} treat non-ASCII letters as letters, so "é" can
// start or end a word.
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

// Replaces every match of pattern with what replacement makes of it.
QString replaceEach(const QString& text, const QRegularExpression& pattern,
                    const std::function<QString(const QRegularExpressionMatch&)>& replacement) {
  // Copies the gap before each match, then its replacement: "a teh b" with \bteh\b gives "a " +
  // "the" + " b".
  QString out;
  qsizetype last = 0;
  auto it = pattern.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    out += text.mid(last, match.capturedStart() - last);
    out += replacement(match);
    last = match.capturedEnd();
  }
  out += text.mid(last);
  return out;
}

QString capitalised(const QString& word) {
  if (word.isEmpty()) return word;
  // Only the first character is upper-cased, so "a lot" becomes "A lot".
  return word.left(1).toUpper() + word.mid(1);
}

}  // namespace

QString RewritePolish::apply(const QString& text) {
  if (text.trimmed().isEmpty()) return text;
  QString s = text;

  // 1. Spaces.
  static const QRegularExpression spaceRuns(QStringLiteral("[ \\t]{2,}"));
  // The look-ahead leaves the newline in place. Without the multiline option, $ matches only at
  // the end of the text or before its final newline.
  static const QRegularExpression lineEndSpaces(QStringLiteral("[ \\t]+(?=\\n|$)"));
  s.replace(spaceRuns, QStringLiteral(" "));
  s.replace(lineEndSpaces, QString());

  // 2. Misspellings.
  for (const auto& [wrong, right] : kMisspellings) {
    // The \b on both sides stops a match inside a longer word: "Tehran" is left alone because "r"
    // continues the word.
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QString::fromLatin1(wrong)),
                                  QRegularExpression::CaseInsensitiveOption | kUnicode);
    const QString correct = QString::fromLatin1(right);
    s = replaceEach(s, word, [&correct](const QRegularExpressionMatch& m) {
      // Only the first matched character decides the case, so "TEH" gives "The" and "tEH" gives
      // "the".
      return m.captured(0).at(0).isUpper() ? capitalised(correct) : correct;
    });
  }

  // 3. Lone "i".
  static const QRegularExpression loneI(QStringLiteral("\\bi\\b"), kUnicode);
  // The pattern is case-sensitive, so an existing "I" is untouched. The apostrophe ends the word,
  // so "i'm" matches.
  s.replace(loneI, QStringLiteral("I"));

  // 4. Space after a sentence end glued to the next sentence.
  static const QRegularExpression gluedSentence(QStringLiteral("([.!?])(\\p{Lu})"), kUnicode);
  // The back-references put back both the punctuation and the letter: "end.Next" becomes "end.
  // Next".
  s.replace(gluedSentence, QStringLiteral("\\1 \\2"));

  // 5. Sentence starts.
  static const QRegularExpression sentenceStart(QStringLiteral("(^\\s*|[.!?]\\s+)(\\p{Ll})"), kUnicode);
  // Group 1 is kept as it is and only the letter is upper-cased: "ok. fine" gives "ok. Fine". A
  // new line that does not follow a sentence end is not capitalised.
  s = replaceEach(s, sentenceStart,
                  [](const QRegularExpressionMatch& m) { return m.captured(1) + m.captured(2).toUpper(); });

  // 6. Final full stop.
  qsizetype end = s.size();
  while (end > 0 && s.at(end - 1).isSpace()) --end;
  // The stop goes before the trailing white space, so "Done\n" becomes "Done.\n". Text ending in
  // ")" or a quote gets none.
  if (end > 0 && s.at(end - 1).isLetterOrNumber()) s.insert(end, QLatin1Char('.'));
  return s;
}

}  // namespace zq::devbackend
