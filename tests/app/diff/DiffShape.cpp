/*
 * Renders diff lines as comparable strings and rebuilds the rewritten text from them, keeping
 * every character exact through escapes.
 */
#include "DiffShape.h"

namespace zq::testing {

namespace {

QString quoted(const QString& text) {
  QString out = QStringLiteral("'");
  for (QChar c : text) {
    if (c == u'\n') {
      out += QStringLiteral("\\n");
    } else if (c == u'\r') {
      out += QStringLiteral("\\r");
    } else if (c.unicode() < 0x20 || c.unicode() >= 0x7F || c == u'\\' || c == u'\'') {
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out + QStringLiteral("'");
}

QString originName(DiffLine::Origin origin) {
  switch (origin) {
    case DiffLine::Origin::unchanged:
      return QStringLiteral("unchanged");
    case DiffLine::Origin::added:
      return QStringLiteral("added");
    case DiffLine::Origin::removed:
      return QStringLiteral("removed");
    case DiffLine::Origin::replaced:
      return QStringLiteral("replaced");
  }
  return {};
}

}  // namespace

QStringList diffShape(const QList<DiffLine>& lines) {
  QStringList out;
  for (const DiffLine& line : lines) {
    // Only a bare "\n" ending gets the short form; an empty ending reads '' and "\r\n" reads
    // '\r\n'.
    QString s = originName(line.origin) + (line.lineEnding == QStringLiteral("\n")
                                               ? QStringLiteral(" \"\\n\":")
                                               : QStringLiteral(" ") + quoted(line.lineEnding) + QStringLiteral(":"));
    for (const DiffSegmentItem& item : line.items) {
      const char kind = item.segment.isUnchanged() ? '=' : item.segment.isAdded() ? '+' : '-';
      s += QStringLiteral(" ") + QLatin1Char(kind) + quoted(item.segment.text);
      if (item.originalChunk || item.pairedRemovedId) {
        QString at = QStringLiteral("none");
        if (item.pairedRemovedId) {
          at = QStringLiteral("?");
          // Searches only this line's items and keeps the last match, so an id of an item on
          // another line leaves "?".
          for (qsizetype k = 0; k < line.items.size(); ++k) {
            if (line.items[k].id == *item.pairedRemovedId) at = QString::number(k);
          }
        }
        s += QStringLiteral("<") + (item.originalChunk ? quoted(*item.originalChunk) : QStringLiteral("none")) +
             QStringLiteral("@") + at + QStringLiteral(">");
      }
    }
    out.push_back(s);
  }
  return out;
}

QString rewrittenSide(const QList<DiffLine>& lines) {
  QString out;
  for (const DiffLine& line : lines) {
    // Removed lines give nothing, not even their ending, while a replaced line keeps its ending
    // even when all its items are removed.
    if (line.origin == DiffLine::Origin::removed) continue;
    for (const DiffSegmentItem& item : line.items) {
      if (!item.segment.isRemoved()) out += item.segment.text;
    }
    out += line.lineEnding;
  }
  return out;
}

}  // namespace zq::testing
