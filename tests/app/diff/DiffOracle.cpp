/*
 * Computes a reference line-then-word diff for tests. Both texts are split into lines by grapheme
 * cluster, with each "\n" kept on its line. The lines are aligned by a walk over a full table of
 * suffix LCS lengths that compares NFC forms. Each run of deleted lines followed by inserted lines
 * is then paired line by line, and each pair gets a word diff. The word diff walks the same way
 * over runs of white space and non-white space, joins removed/added pairs across white-space-only
 * gaps, and links each added item to the removed text before it; operations exposes the bare walk
 * on integer tokens.
 */
#include "DiffOracle.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <functional>
#include <optional>

namespace zq::testing {

namespace {

using Table = std::vector<std::vector<std::int64_t>>;

// A line's text and the break that ended it: "\n", or empty for the last piece, which has no
// break.
struct LinePiece {
  QString content;
  QString lineEnding;
};

// One step of the line walk with its line: taken from the new side for an insertion and from the
// old side for equal and deleted steps.
struct Op {
  OpKind kind;
  QString token;
};

// Compares under NFC, so a precomposed "é" equals "e" followed by a combining acute accent.
bool textEqual(const QString& a, const QString& b) {
  return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Every grapheme cluster of the text, in order.
QStringList characters(const QString& text) {
  QStringList out;
  // Boundaries come one at a time starting from position 0; each slice runs from the previous
  // boundary to the next, so the slices join back into the text and an empty text gives none.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    out.push_back(text.mid(start, finder.position() - start));
    start = finder.position();
  }
  return out;
}

std::vector<LinePiece> splitLines(const QString& text) {
  // Example: "a\nb" gives ("a", "\n") and ("b", ""), while "a\n" gives ("a", "\n") and ("", "").
  std::vector<LinePiece> pieces;
  // An empty text has no lines at all rather than one empty line, so "" against "x" gives a single
  // added line.
  if (text.isEmpty()) return pieces;
  QString current;
  for (const QString& character : characters(text)) {
    // A "\r\n" pair is one grapheme cluster and never equals "\n", so it stays in the content;
    // only bare line feeds split lines.
    if (character == QStringLiteral("\n")) {
      pieces.push_back({current, QStringLiteral("\n")});
      current.clear();
    } else {
      current += character;
    }
  }
  pieces.push_back({current, QString()});  // the rest, or the empty piece after a final break
  return pieces;
}

template <typename Equal>
Table lcsTable(std::size_t n, std::size_t m, Equal equal) {
  // t[i][j] holds the length of the longest common subsequence of a[i..] and b[j..]; row n and
  // column m stay 0 for the empty suffixes.
  Table t(n + 1, std::vector<std::int64_t>(m + 1, 0));
  if (n == 0 || m == 0) return t;
  // Filled from the bottom-right so both cells an entry reads are already done. Example: a = [1,2]
  // and b = [2] give t[1][0] = 1 from matching 2 with 2, and t[0][0] = max(t[1][0], t[0][1]) =
  // max(1, 0) = 1.
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      t[i][j] = equal(i, j) ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    }
  }
  return t;
}

// The walk; calls report(kind, index into a or b).
template <typename Equal, typename Emit>
void walk(std::size_t n, std::size_t m, Equal equal, Emit report) {
  // The whole (n+1)(m+1) table is built before any step is reported.
  const Table t = lcsTable(n, m, equal);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n) {
    // Once b is used up, every remaining token of a is a deletion.
    if (j == m) {
      for (; i < n; ++i) report(OpKind::del, i);
      break;
    }
    // Equal heads are matched at once without reading the table, because matching the two current
    // heads never shortens the common subsequence.
    if (equal(i, j)) {
      report(OpKind::equal, i);
      ++i;
      ++j;
    } else if (t[i + 1][j] < t[i][j + 1]) {
      // Insertion is chosen only when skipping b[j] keeps strictly more in common than skipping
      // a[i]. Ties go to deletion, so a replaced run comes out as its deletions first. With a =
      // [1,2] and b = [2], t[1][0] = 1 is not below t[0][1] = 0, so a[0] is deleted and then 2
      // matches.
      report(OpKind::insert, j);
      ++j;
    } else {
      report(OpKind::del, i);
      ++i;
    }
  }
  // Tokens of b left over after a is used up are insertions.
  for (; j < m; ++j) report(OpKind::insert, j);
}

std::vector<Op> lineOperations(const QStringList& a, const QStringList& b) {
  // NFC forms are computed once per line for comparison, while the ops carry the lines as given,
  // so the output keeps the exact text.
  QStringList na, nb;
  for (const QString& s : a) na.push_back(s.normalized(QString::NormalizationForm_C));
  for (const QString& s : b) nb.push_back(s.normalized(QString::NormalizationForm_C));
  std::vector<Op> ops;
  walk(
      a.size(), b.size(), [&](std::size_t i, std::size_t j) { return na[i] == nb[j]; },
      [&](OpKind kind, std::size_t index) {
        // Insertions index into b and the other kinds index into a, as the walk reports them.
        ops.push_back({kind, kind == OpKind::insert ? b[index] : a[index]});
      });
  return ops;
}

LinePiece pieceOf(const QString& token) {
  // Only a final bare "\n" cluster is split off; a token ending in "\r\n" ends in that one
  // cluster, so it keeps it in its content with an empty ending.
  const QStringList chars = characters(token);
  if (!chars.isEmpty() && chars.last() == QStringLiteral("\n"))
    return {token.left(token.size() - 1), QStringLiteral("\n")};
  return {token, QString()};
}

QStringList wordTokens(const QString& text) {
  QStringList tokens;
  if (text.isEmpty()) return tokens;
  // The white-space class spelled out: TAB, LF, FF, CR and the separators.
  static const QRegularExpression cut(QStringLiteral("[^\\t\\n\\f\\r\\p{Z}]+|[\\t\\n\\f\\r\\p{Z}]+"));
  // The two alternatives are complementary, so the matches alternate between maximal runs of word
  // text and white space and join back into the text: "a  b" gives "a", "  ", "b". Vertical tab is
  // not in the class and counts as word text.
  auto it = cut.globalMatch(text);
  while (it.hasNext()) tokens.push_back(it.next().captured(0));
  if (tokens.isEmpty()) tokens.push_back(text);
  return tokens;
}

// Empty text is skipped, and a second append of the same kind grows the last segment instead of
// adding one.
void appendSegment(const QString& text, DiffSegment::Kind kind, std::vector<DiffSegment>& s) {
  if (text.isEmpty()) return;
  if (!s.empty() && s.back().kind == kind) {
    s.back().text += text;
  } else {
    s.push_back({kind, text});
  }
}

bool onlyWhiteSpaceAndNewlines(const QString& text) {
  // Also matches the empty string, and accepts TAB through CR (vertical tab included) and NEL
  // besides the separators.
  static const QRegularExpression all(QStringLiteral("^[\\p{Z}\\x{09}-\\x{0D}\\x{85}]*$"));
  return all.match(text).hasMatch();
}

std::vector<DiffSegment> mergeWhitespaceBridges(std::vector<DiffSegment> s) {
  using K = DiffSegment::Kind;
  // Whole passes repeat until one merges nothing, since a merged pair can form a new five-segment
  // pattern with the segments after it.
  for (;;) {
    std::vector<DiffSegment> out;
    bool merged = false;
    std::size_t k = 0;
    while (k < s.size()) {
      // Example: -"cat" +"dog" =" " -"sat" +"ran" becomes -"cat sat" +"dog ran"; the white-space
      // gap is copied into both sides so each side reads whole.
      if (k + 4 < s.size() && s[k].kind == K::removed && s[k + 1].kind == K::added && s[k + 2].kind == K::unchanged &&
          s[k + 3].kind == K::removed && s[k + 4].kind == K::added && onlyWhiteSpaceAndNewlines(s[k + 2].text)) {
        out.push_back({K::removed, s[k].text + s[k + 2].text + s[k + 3].text});
        out.push_back({K::added, s[k + 1].text + s[k + 2].text + s[k + 4].text});
        k += 5;
        merged = true;
      } else {
        out.push_back(s[k]);
        ++k;
      }
    }
    s = out;
    if (!merged) return s;
  }
}

std::vector<DiffSegment> wordSegments(const QString& oldText, const QString& newText) {
  using K = DiffSegment::Kind;
  std::vector<DiffSegment> s;
  // Texts equal under NFC skip the walk and give the old text as one unchanged segment, or no
  // segment when it is empty.
  if (textEqual(oldText, newText)) {
    if (!oldText.isEmpty()) s.push_back({K::unchanged, oldText});
    return s;
  }
  const QStringList a = wordTokens(oldText);
  const QStringList b = wordTokens(newText);
  QStringList na, nb;
  for (const QString& x : a) na.push_back(x.normalized(QString::NormalizationForm_C));
  for (const QString& x : b) nb.push_back(x.normalized(QString::NormalizationForm_C));
  // r and added collect the removed and added tokens between two matches; at a match both are
  // flushed, removed first, so every gap reads removed then added.
  QString r, added;
  walk(
      a.size(), b.size(), [&](std::size_t i, std::size_t j) { return na[i] == nb[j]; },
      [&](OpKind kind, std::size_t index) {
        switch (kind) {
          case OpKind::equal:
            appendSegment(r, K::removed, s);
            appendSegment(added, K::added, s);
            r.clear();
            added.clear();
            // Matched tokens in a row join into one unchanged segment, spelled as on the old side.
            if (!s.empty() && s.back().kind == K::unchanged) {
              s.back().text += a[index];
            } else {
              s.push_back({K::unchanged, a[index]});
            }
            break;
          case OpKind::del:
            r += a[index];
            break;
          case OpKind::insert:
            added += b[index];
            break;
        }
      });
  // Flushes the gap after the last match.
  appendSegment(r, K::removed, s);
  appendSegment(added, K::added, s);
  // Drops any segment that ended up empty before the merge passes.
  std::erase_if(s, [](const DiffSegment& x) { return x.text.isEmpty(); });
  return mergeWhitespaceBridges(s);
}

QList<DiffSegmentItem> wordItems(const QString& oldText, const QString& newText) {
  QList<DiffSegmentItem> items;
  // Each segment gets a fresh id, so two runs on the same texts never share ids.
  for (const DiffSegment& segment : wordSegments(oldText, newText))
    items.push_back({QUuid::createUuid(), segment, {}, {}});
  QString pending;
  QList<QUuid> ids;
  // pending gathers the removed text since the last added or unchanged item. An added item right
  // after it gets that text as originalChunk and the first removed item's id as pairedRemovedId.
  // An added item after an unchanged one gets neither.
  for (DiffSegmentItem& item : items) {
    if (item.segment.isRemoved()) {
      ids.push_back(item.id);
      pending += item.segment.text;
    } else if (item.segment.isAdded()) {
      if (!pending.isEmpty()) {
        item.originalChunk = pending;
        // Empty segments were dropped, so a non-empty pending means ids holds at least one id.
        item.pairedRemovedId = ids.first();
      }
      pending.clear();
      ids.clear();
    } else {
      pending.clear();
      ids.clear();
    }
  }
  return items;
}

DiffLine single(DiffSegment segment, const QString& ending, DiffLine::Origin origin) {
  // A line of one item; the line and the item each get a fresh id.
  return {QUuid::createUuid(), {DiffSegmentItem{QUuid::createUuid(), segment, {}, {}}}, ending, origin};
}

}  // namespace

std::vector<OpKind> DiffOracle::operations(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
  std::vector<OpKind> ops;
  // Only the kinds are kept, so tests on integer tokens can compare step sequences directly.
  walk(
      a.size(), b.size(), [&](std::size_t i, std::size_t j) { return a[i] == b[j]; },
      [&](OpKind kind, std::size_t) { ops.push_back(kind); });
  return ops;
}

QList<DiffLine> DiffOracle::diffLines(const QString& original, const QString& rewritten) {
  using K = DiffSegment::Kind;
  QStringList a, b;
  // Each token is the content plus its ending, so a last line "a" and a line "a\n" are different
  // tokens.
  for (const LinePiece& p : splitLines(original)) a.push_back(p.content + p.lineEnding);
  for (const LinePiece& p : splitLines(rewritten)) b.push_back(p.content + p.lineEnding);
  const std::vector<Op> ops = lineOperations(a, b);
  QList<DiffLine> lines;
  std::size_t k = 0;
  // Reads the ops left to right, and every branch advances k by at least one.
  while (k < ops.size()) {
    if (ops[k].kind == OpKind::equal) {
      const LinePiece p = pieceOf(ops[k].token);
      lines.push_back(single({K::unchanged, p.content}, p.lineEnding, DiffLine::Origin::unchanged));
      ++k;
    } else if (ops[k].kind == OpKind::insert) {
      const LinePiece p = pieceOf(ops[k].token);
      lines.push_back(single({K::added, p.content}, p.lineEnding, DiffLine::Origin::added));
      ++k;
    } else {
      // A run of deletions and the insertions right after it form one block. Example: "a\nb\nc"
      // against "a\n\nc" matches "a\n", breaks the tie by deleting "b\n", inserts "\n" and matches
      // "c". "b" and the empty line then pair into one replaced line holding only removed "b",
      // with ending "\n".
      std::vector<LinePiece> removed, inserted;
      while (k < ops.size() && ops[k].kind == OpKind::del) removed.push_back(pieceOf(ops[k++].token));
      while (k < ops.size() && ops[k].kind == OpKind::insert) inserted.push_back(pieceOf(ops[k++].token));
      // The q-th removed line pairs with the q-th inserted one and takes that inserted line's
      // ending; the extra lines of the longer side follow as plain removed or added lines, removed
      // ones first.
      const std::size_t p = std::min(removed.size(), inserted.size());
      for (std::size_t q = 0; q < p; ++q) {
        lines.push_back({QUuid::createUuid(), wordItems(removed[q].content, inserted[q].content),
                         inserted[q].lineEnding, DiffLine::Origin::replaced});
      }
      for (std::size_t q = p; q < removed.size(); ++q)
        lines.push_back(single({K::removed, removed[q].content}, removed[q].lineEnding, DiffLine::Origin::removed));
      for (std::size_t q = p; q < inserted.size(); ++q)
        lines.push_back(single({K::added, inserted[q].content}, inserted[q].lineEnding, DiffLine::Origin::added));
    }
  }
  return lines;
}

}  // namespace zq::testing
