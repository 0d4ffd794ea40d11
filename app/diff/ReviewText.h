#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "app/diff/DiffLine.h"

namespace zq {

// What the review of a diff turns into: the text the person gets when applying now, and the
// lines after one added piece is turned back into the original wording. Pure.
struct ReviewText {
  // The kept (unchanged and added) texts of every line of the rewrite, each followed by its line
  // ending. A line only in the original gives nothing; a line only in the rewrite gives nothing
  // once every piece of it was reverted; every other line keeps its line ending even when all its
  // pieces are removed (the rewrite emptied it). Unreverted, this is the rewrite.
  static QString finalText(const QList<DiffLine>& lines);

  // The lines with the added item `segmentId` reverted: it becomes unchanged text holding the
  // original chunk (and its paired removed item goes), or, when it replaced nothing, it goes
  // together with its paired removed item. Only the first line holding the id changes. No value
  // when no line holds the id or the item is not an added one.
  static std::optional<QList<DiffLine>> replacingWithOriginal(const QList<DiffLine>& lines, const QUuid& segmentId);
};

}  // namespace zq
