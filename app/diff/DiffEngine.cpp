#include "app/diff/DiffEngine.h"

#include <QHash>
#include <QStringView>
#include <vector>

#include "app/diff/CanonicalText.h"
#include "app/diff/EditScript.h"

namespace zq {

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';

// One line of a text without its break; `hasBreak` says whether a line feed ended it.
struct LinePiece {
  QStringView content;
  bool hasBreak = false;

  QString lineEnding() const { return hasBreak ? QStringLiteral("\n") : QString(); }
};

// Lines end at every line feed that is a character of its own. A line feed right after a
// carriage return forms one character with it and ends nothing; a lone carriage return ends
// nothing either. A text that ends with a break has one more, empty last line.
std::vector<LinePiece> splitLines(QStringView text) {
  std::vector<LinePiece> pieces;
  if (text.isEmpty()) return pieces;
  qsizetype start = 0;
  for (qsizetype k = 0; k < text.size(); ++k) {
    if (text[k] != kLineFeed || (k > 0 && text[k - 1] == kCarriageReturn)) continue;
    pieces.push_back({text.mid(start, k - start), true});
    start = k + 1;
  }
  pieces.push_back({text.mid(start), false});
  return pieces;
}

// Gives equal ids to canonically equivalent texts.
class Interner {
 public:
  std::int32_t intern(QStringView text) {
    const QStringView key = CanonicalText::nfc(text, normalized_);
    auto it = ids_.constFind(key);
    if (it != ids_.cend()) return it.value();
    const auto id = static_cast<std::int32_t>(ids_.size());
    ids_.insert(key, id);
    return id;
  }

 private:
  std::vector<QString> normalized_;
  QHash<QStringView, std::int32_t> ids_;
};

char32_t codePointAt(QStringView text, qsizetype k, qsizetype* width) {
  const QChar c = text[k];
  if (c.isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate()) {
    *width = 2;
    return QChar::surrogateToUcs4(c, text[k + 1]);
  }
  *width = 1;
  return c.unicode();  // a lone surrogate stands for itself
}

// White space for cutting words: TAB, LF, FF, CR and the separators Zs, Zl, Zp. VT and NEL are
// not white space here.
bool isWordSpace(char32_t cp) {
  if (cp < 0x80) return cp == 0x20 || cp == 0x09 || cp == 0x0A || cp == 0x0C || cp == 0x0D;
  const auto category = QChar::category(cp);
  return category == QChar::Separator_Space || category == QChar::Separator_Line ||
         category == QChar::Separator_Paragraph;
}

// White space and new lines for bridging two changes: the separators, U+0009 to U+000D and NEL.
bool isBridgeSpace(char32_t cp) {
  if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x85) return true;
  if (cp < 0x80) return cp == 0x20;
  const auto category = QChar::category(cp);
  return category == QChar::Separator_Space || category == QChar::Separator_Line ||
         category == QChar::Separator_Paragraph;
}

bool isAllBridgeSpace(QStringView text) {
  qsizetype width = 1;
  for (qsizetype k = 0; k < text.size(); k += width) {
    if (!isBridgeSpace(codePointAt(text, k, &width))) return false;
  }
  return true;
}

// Maximal runs of white space and of other code points, alternating; joined they give the text.
void wordTokens(QStringView text, std::vector<QStringView>& tokens) {
  tokens.clear();
  qsizetype start = 0;
  bool startSpace = false;
  qsizetype width = 1;
  for (qsizetype k = 0; k < text.size(); k += width) {
    const bool space = isWordSpace(codePointAt(text, k, &width));
    if (k == 0) {
      startSpace = space;
    } else if (space != startSpace) {
      tokens.push_back(text.mid(start, k - start));
      start = k;
      startSpace = space;
    }
  }
  if (start < text.size()) tokens.push_back(text.mid(start));
}

// Token buffers of the word diff, kept per thread with their capacity: a long line then costs
// no fresh pages on every diff.
struct WordScratch {
  std::vector<QStringView> a;
  std::vector<QStringView> b;
  std::vector<std::int32_t> ia;
  std::vector<std::int32_t> ib;
};

WordScratch& wordScratch() {
  thread_local WordScratch scratch;
  return scratch;
}

// Adds text to the list, joining it to the last segment when that has the same kind.
void appendSegment(QStringView text, DiffSegment::Kind kind, std::vector<DiffSegment>& segments) {
  if (text.isEmpty()) return;
  if (!segments.empty() && segments.back().kind == kind) {
    segments.back().text += text;
  } else {
    segments.push_back({kind, text.toString()});
  }
}

// Joins "removed A, added B, unchanged white space W, removed D, added E" into "removed A+W+D,
// added B+W+E", pass after pass until a pass merges nothing, so two changed words with only
// white space between them read as one change.
std::vector<DiffSegment> mergeWhitespaceBridges(std::vector<DiffSegment> segments) {
  bool merged = true;
  while (merged) {
    merged = false;
    std::vector<DiffSegment> out;
    out.reserve(segments.size());
    std::size_t k = 0;
    while (k < segments.size()) {
      if (k + 4 < segments.size() && segments[k].isRemoved() && segments[k + 1].isAdded() &&
          segments[k + 2].isUnchanged() && segments[k + 3].isRemoved() && segments[k + 4].isAdded() &&
          isAllBridgeSpace(segments[k + 2].text)) {
        const QString& bridge = segments[k + 2].text;
        out.push_back(DiffSegment::removed(segments[k].text + bridge + segments[k + 3].text));
        out.push_back(DiffSegment::added(segments[k + 1].text + bridge + segments[k + 4].text));
        k += 5;
        merged = true;
      } else {
        out.push_back(std::move(segments[k]));
        ++k;
      }
    }
    segments = std::move(out);
  }
  return segments;
}

// Word diff of two line contents: between two unchanged runs everything the original had
// comes first as removed text, then everything the rewrite has as added text.
// `interner` is shared by all lines of one diff, so each line does not build its own table.
std::vector<DiffSegment> wordSegments(QStringView oldText, QStringView newText, Interner& interner) {
  std::vector<DiffSegment> segments;
  if (CanonicalText::equal(oldText, newText)) {
    if (!oldText.isEmpty()) segments.push_back(DiffSegment::unchanged(oldText.toString()));
    return segments;
  }
  WordScratch& scratch = wordScratch();
  std::vector<QStringView>& a = scratch.a;
  std::vector<QStringView>& b = scratch.b;
  wordTokens(oldText, a);
  wordTokens(newText, b);
  std::vector<std::int32_t>& ia = scratch.ia;
  std::vector<std::int32_t>& ib = scratch.ib;
  ia.clear();
  ib.clear();
  for (QStringView token : a) ia.push_back(interner.intern(token));
  for (QStringView token : b) ib.push_back(interner.intern(token));
  const std::vector<OpKind> ops = EditScript::compute(ia, ib);
  // At most one unchanged, one removed and one added segment per match, plus the tail.
  segments.reserve(std::min(ops.size(), 3 * std::min(a.size(), b.size()) + 2));

  // Removed and added runs between two matches are contiguous in their texts, so they are
  // kept as token ranges and cut out of the text in one piece.
  auto span = [](const std::vector<QStringView>& tokens, std::size_t from, std::size_t to) {
    if (from == to) return QStringView();
    const QChar* begin = tokens[from].data();
    const QChar* end = tokens[to - 1].data() + tokens[to - 1].size();
    return QStringView(begin, end - begin);
  };
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t removedFrom = 0;
  std::size_t addedFrom = 0;
  for (OpKind op : ops) {
    switch (op) {
      case OpKind::equal:
        appendSegment(span(a, removedFrom, i), DiffSegment::Kind::removed, segments);
        appendSegment(span(b, addedFrom, j), DiffSegment::Kind::added, segments);
        if (!segments.empty() && segments.back().isUnchanged()) {
          segments.back().text += a[i];
        } else {
          segments.push_back(DiffSegment::unchanged(a[i].toString()));
        }
        ++i;
        ++j;
        removedFrom = i;
        addedFrom = j;
        break;
      case OpKind::del:
        ++i;
        break;
      case OpKind::insert:
        ++j;
        break;
    }
  }
  appendSegment(span(a, removedFrom, i), DiffSegment::Kind::removed, segments);
  appendSegment(span(b, addedFrom, j), DiffSegment::Kind::added, segments);
  std::erase_if(segments, [](const DiffSegment& s) { return s.text.isEmpty(); });
  return mergeWhitespaceBridges(std::move(segments));
}

DiffSegmentItem newItem(DiffSegment segment) { return {QUuid::createUuid(), std::move(segment), {}, {}}; }

// Word items of a replaced line; an added item right after removed ones remembers what it
// replaced.
QList<DiffSegmentItem> wordItems(QStringView oldText, QStringView newText, Interner& interner) {
  std::vector<DiffSegment> segments = wordSegments(oldText, newText, interner);
  QList<DiffSegmentItem> items;
  items.reserve(static_cast<qsizetype>(segments.size()));
  QString pending;
  std::optional<QUuid> firstRemoved;
  for (DiffSegment& segment : segments) {
    DiffSegmentItem item = newItem(std::move(segment));
    switch (item.segment.kind) {
      case DiffSegment::Kind::removed:
        if (!firstRemoved) firstRemoved = item.id;
        pending += item.segment.text;
        break;
      case DiffSegment::Kind::added:
        if (!pending.isEmpty()) {
          item.originalChunk = pending;
          item.pairedRemovedId = firstRemoved;
        }
        pending.clear();
        firstRemoved.reset();
        break;
      case DiffSegment::Kind::unchanged:
        pending.clear();
        firstRemoved.reset();
        break;
    }
    items.push_back(std::move(item));
  }
  return items;
}

DiffLine singleItemLine(DiffSegment segment, const LinePiece& piece, DiffLine::Origin origin) {
  return {QUuid::createUuid(), {newItem(std::move(segment))}, piece.lineEnding(), origin};
}

}  // namespace

QList<DiffLine> DiffEngine::diffLines(const QString& original, const QString& rewritten) {
  const std::vector<LinePiece> removedSide = splitLines(original);
  const std::vector<LinePiece> insertedSide = splitLines(rewritten);

  // A line's token is its content and its ending: 'a' and 'a\n' differ.
  Interner interner;
  auto lineToken = [&](const LinePiece& piece) {
    return interner.intern(piece.content) * 2 + (piece.hasBreak ? 1 : 0);
  };
  std::vector<std::int32_t> a;
  std::vector<std::int32_t> b;
  a.reserve(removedSide.size());
  b.reserve(insertedSide.size());
  for (const LinePiece& piece : removedSide) a.push_back(lineToken(piece));
  for (const LinePiece& piece : insertedSide) b.push_back(lineToken(piece));
  const std::vector<OpKind> ops = EditScript::compute(a, b);

  Interner wordInterner;
  QList<DiffLine> lines;
  lines.reserve(static_cast<qsizetype>(std::max(a.size(), b.size())));
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t k = 0;
  while (k < ops.size()) {
    switch (ops[k]) {
      case OpKind::equal:
        lines.push_back(singleItemLine(DiffSegment::unchanged(removedSide[i].content.toString()), removedSide[i],
                                       DiffLine::Origin::unchanged));
        ++i;
        ++j;
        ++k;
        break;
      case OpKind::insert:
        lines.push_back(singleItemLine(DiffSegment::added(insertedSide[j].content.toString()), insertedSide[j],
                                       DiffLine::Origin::added));
        ++j;
        ++k;
        break;
      case OpKind::del: {
        const std::size_t removedFrom = i;
        while (k < ops.size() && ops[k] == OpKind::del) ++i, ++k;
        const std::size_t insertedFrom = j;
        while (k < ops.size() && ops[k] == OpKind::insert) ++j, ++k;
        const std::size_t removedCount = i - removedFrom;
        const std::size_t insertedCount = j - insertedFrom;
        const std::size_t paired = std::min(removedCount, insertedCount);
        for (std::size_t q = 0; q < paired; ++q) {
          const LinePiece& oldPiece = removedSide[removedFrom + q];
          const LinePiece& newPiece = insertedSide[insertedFrom + q];
          lines.push_back({QUuid::createUuid(), wordItems(oldPiece.content, newPiece.content, wordInterner),
                           newPiece.lineEnding(), DiffLine::Origin::replaced});
        }
        for (std::size_t q = paired; q < removedCount; ++q) {
          const LinePiece& piece = removedSide[removedFrom + q];
          lines.push_back(
              singleItemLine(DiffSegment::removed(piece.content.toString()), piece, DiffLine::Origin::removed));
        }
        for (std::size_t q = paired; q < insertedCount; ++q) {
          const LinePiece& piece = insertedSide[insertedFrom + q];
          lines.push_back(singleItemLine(DiffSegment::added(piece.content.toString()), piece, DiffLine::Origin::added));
        }
        break;
      }
    }
  }
  return lines;
}

}  // namespace zq
