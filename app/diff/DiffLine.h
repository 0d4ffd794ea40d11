#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include "app/diff/DiffSegmentItem.h"

namespace zq {

// One line of a line-then-word diff.
struct DiffLine {
  // What the line was made from. A replaced line pairs a removed original line with an
  // inserted rewritten line and is diffed word by word; it stays part of the rewrite even
  // when all its items are removed (the rewritten line was empty), so the rewritten text can
  // be rebuilt with every line break.
  enum class Origin {
    unchanged,  // the line is in both texts
    added,      // the line is only in the rewrite
    removed,    // the line is only in the original
    replaced,   // an original line paired with the rewritten line that took its place
  };

  QUuid id;
  QList<DiffSegmentItem> items;
  QString lineEnding;  // "\n" when a line break ended the line, "" for a last line
  Origin origin = Origin::unchanged;

  // All fields equal.
  friend bool operator==(const DiffLine& a, const DiffLine& b);
};

}  // namespace zq
