#pragma once

#include <QString>

namespace zq {

// A piece of diffed text and whether it is in both texts, only in the rewrite, or only in
// the original.
struct DiffSegment {
  enum class Kind { unchanged, added, removed };

  Kind kind = Kind::unchanged;
  QString text;

  static DiffSegment unchanged(QString text) { return {Kind::unchanged, std::move(text)}; }
  static DiffSegment added(QString text) { return {Kind::added, std::move(text)}; }
  static DiffSegment removed(QString text) { return {Kind::removed, std::move(text)}; }

  bool isUnchanged() const { return kind == Kind::unchanged; }
  bool isAdded() const { return kind == Kind::added; }
  bool isRemoved() const { return kind == Kind::removed; }

  // Same kind and canonically equivalent text.
  friend bool operator==(const DiffSegment& a, const DiffSegment& b);
};

}  // namespace zq
