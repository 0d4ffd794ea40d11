#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/diff/OpKind.h"

namespace zq {

// The edit script of two token sequences a and b taken by walking the table of suffix LCS
// lengths T (T[i][j] = LCS of a[i..] and b[j..]) from (0, 0): a match is taken at once; else
// an insertion only when T[i+1][j] < T[i][j+1]; else a deletion (deletions win ties); once b
// is exhausted the rest of a is deleted, and after a the rest of b is inserted.
//
// The table itself is never built: the walk's decisions come from bit-parallel LCS rows
// over the reversed sequences, recomputed block by block from checkpoints. Only a diagonal band
// of each row is computed, as wide as the number of tokens the two sides do not share (bounded
// from a quick greedy match), so texts that differ a little cost little more than reading them.
// A common suffix is set aside and walked at the end. Memory stays near `blockBytes` for inputs
// up to about 160,000 tokens; beyond that a block holds at least sqrt(n) rows and memory grows
// as about sqrt(n)*w/8 bytes, w being the band's width in columns (at most m). Working memory
// is kept per thread between calls. Tokens are compared as integers.
class EditScript {
 public:
  // Rows of bits kept at once for the walk; checkpoints and match masks come on top.
  static constexpr std::size_t kDefaultBlockBytes = std::size_t{8} << 20;
  // Up to this many table cells the table is filled directly (one byte a cell):
  // cheaper than setting up bit rows for the short lines most diffs are made of.
  static constexpr std::size_t kSmallTableCells = std::size_t{1} << 12;

  static std::vector<OpKind> compute(std::span<const std::int32_t> a, std::span<const std::int32_t> b,
                                     std::size_t blockBytes = kDefaultBlockBytes,
                                     std::size_t smallTableCells = kSmallTableCells);
};

}  // namespace zq
