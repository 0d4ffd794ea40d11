#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "app/diff/DiffLine.h"

namespace zq::testing {

// A diff written out without its ids, one string per line, so two diffs compare as values and
// failures read well. A line reads like
//   replaced "\n": ='The ' -'cat' +'dog'<'cat'@1>
// where <chunk@k> is an added item's originalChunk and the position of its pairedRemovedId in
// the line (@? when the id names no item of the line). Texts are exact, not canonical.
QStringList diffShape(const QList<DiffLine>& lines);

// The text a line list stands for on the rewritten side: every line that is not a removed
// line gives its unchanged and added texts, then its line ending.
QString rewrittenSide(const QList<DiffLine>& lines);

}  // namespace zq::testing
