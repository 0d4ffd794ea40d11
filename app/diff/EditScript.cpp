#include "app/diff/EditScript.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zq {

namespace {

using Word = std::uint64_t;
constexpr std::size_t kWordBits = 64;
constexpr Word kOnes = ~Word{0};

// How far the greedy lower bound looks for the next common token, in steps on both sides.
constexpr std::size_t kResyncLookahead = 32;
// Equal tokens in a row that a resumed greedy match must start with.
constexpr std::size_t kResyncRun = 8;
// Token values within this much of 4·(n+m) are looked up in a table rather than a hash map.
constexpr std::size_t kDirectIndexSlack = 4096;
// Look-ahead candidates the lower bound may try per token of the two sequences, on average.
constexpr std::size_t kResyncSearchesPerToken = 8;
// A thread keeps at most this much scratch between diffs; more is returned after the call.
constexpr std::size_t kKeptScratchBytes = std::size_t{24} << 20;

// Scratch words kept per thread between calls, so a diff reuses memory it has touched before
// instead of faulting in fresh pages. Contents are unspecified when handed out.
class ScratchWords {
 public:
  Word* acquire(std::size_t count) {
    if (count > capacity_) {
      data_.reset(new Word[count]);
      capacity_ = count;
    }
    return data_.get();
  }
  void trim() {
    if (capacity_ * sizeof(Word) > kKeptScratchBytes) {
      data_.reset();
      capacity_ = 0;
    }
  }

 private:
  std::unique_ptr<Word[]> data_;
  std::size_t capacity_ = 0;
};

struct ThreadScratch {
  ScratchWords block;
  ScratchWords checkpoints;
  ScratchWords current;
  ScratchWords matches;
  ScratchWords dense;
  // Index vectors of BitRows, reused with their capacity.
  std::vector<std::int32_t> slotOfToken;
  std::vector<std::int32_t> tokenOfColumn;
  std::vector<std::int32_t> counts;
  std::vector<std::int32_t> offsets;
  std::vector<std::int32_t> positions;
  std::vector<std::int32_t> fill;
  std::vector<std::int32_t> denseSlot;
  std::vector<std::int32_t> rowToken;
  void trim() {
    for (ScratchWords* s : {&block, &checkpoints, &current, &matches, &dense}) s->trim();
    for (auto* v : {&slotOfToken, &tokenOfColumn, &counts, &offsets, &positions, &fill, &denseSlot, &rowToken}) {
      if (v->capacity() * sizeof(std::int32_t) > kKeptScratchBytes / 8) std::vector<std::int32_t>().swap(*v);
    }
  }
};

ThreadScratch& threadScratch() {
  thread_local ThreadScratch scratch;
  return scratch;
}

// V' = (V + (V & M)) | (V & ~M) over words [0, count), the carry chained from word to word.
inline void advanceWords(const Word* prev, const Word* mask, Word* out, std::size_t count) {
#if defined(__x86_64__)
  // Four words per step, so the carry stays in the flags from one add-with-carry to the next.
  unsigned char carry = 0;
  std::size_t w = 0;
  for (; w + 4 <= count; w += 4) {
    const Word v0 = prev[w], v1 = prev[w + 1], v2 = prev[w + 2], v3 = prev[w + 3];
    const Word u0 = v0 & mask[w], u1 = v1 & mask[w + 1], u2 = v2 & mask[w + 2], u3 = v3 & mask[w + 3];
    unsigned long long s0, s1, s2, s3;
    carry = _addcarry_u64(carry, v0, u0, &s0);
    carry = _addcarry_u64(carry, v1, u1, &s1);
    carry = _addcarry_u64(carry, v2, u2, &s2);
    carry = _addcarry_u64(carry, v3, u3, &s3);
    out[w] = s0 | (v0 & ~u0);
    out[w + 1] = s1 | (v1 & ~u1);
    out[w + 2] = s2 | (v2 & ~u2);
    out[w + 3] = s3 | (v3 & ~u3);
  }
  for (; w < count; ++w) {
    const Word v = prev[w];
    const Word u = v & mask[w];
    unsigned long long sum;
    carry = _addcarry_u64(carry, v, u, &sum);
    out[w] = sum | (v & ~u);
  }
#else
  Word carry = 0;
  for (std::size_t w = 0; w < count; ++w) {
    const Word v = prev[w];
    const Word u = v & mask[w];
    const Word t = v + u;
    const Word c1 = t < v;
    const Word s = t + carry;
    carry = c1 | (s < t);
    out[w] = s | (v & ~u);
  }
#endif
}

// Bit-parallel LCS rows (Allison–Dix, Hyyrö) over the reversed sequences ra = reverse(a) and
// rb = reverse(b), with L[r][c] = LCS of ra[..r) and rb[..c). Row r is a bit vector V_r over
// c in [0, m): bit c is set when L[r][c+1] == L[r][c]. V_0 is all ones.
//
// The suffix table of the walk is T[i][j] = L[n-i][m-j]. When a[i] != b[j] the walk inserts
// exactly when T[i][j] - T[i+1][j] = 1 (then T[i][j+1] = T[i][j] > T[i+1][j]). That difference
// is L[r][c] - L[r-1][c] with r = n-i, c = m-j; it starts at 0 at the band's low edge and stays
// 0 or 1, so every column below c where V_r and V_{r-1} differ flips it: it equals the parity
// of (V_r xor V_{r-1}) over the bits from the low edge to c.
//
// Only a diagonal band of each row is computed. Every optimal path (the walk is one) keeps
// r - (n - LCS) <= c <= r + (m - LCS), so with a lower bound B of the LCS, the band
// [r - (n - B), r + (m - B)] holds them all. Outside it a row keeps stale values: below the
// band the words a previous row left (so the low edge has equal values in rows r and r-1, the
// boundary the carry-free start of the band assumes), above it all ones (flat). Both are lower
// bounds of the true lengths, and the row computed from them is a lower bound that is exact on
// every cell an optimal path reaches from the band. At a walk step one of the two cells compared
// is on an optimal path and exact, the other at most its true value, so every decision is the
// one the full table gives.
class BitRows {
 public:
  BitRows(std::span<const std::int32_t> a, std::span<const std::int32_t> b, ThreadScratch& scratch)
      : n_(a.size()),
        m_(b.size()),
        words_((m_ + kWordBits - 1) / kWordBits),
        offsets_(scratch.offsets),
        positions_(scratch.positions),
        denseSlot_(scratch.denseSlot),
        rowToken_(scratch.rowToken) {
    // Each distinct token of rb gets a slot; tokens are looked up in a table indexed by value
    // when their values are small (interned ids are), else in a hash map.
    const auto [minIt, maxIt] = std::minmax_element(b.begin(), b.end());
    const std::int64_t lowest = *minIt;
    const std::int64_t span = std::int64_t{*maxIt} - lowest + 1;
    const bool direct = span <= static_cast<std::int64_t>(4 * (n_ + m_) + kDirectIndexSlack);
    std::unordered_map<std::int32_t, std::int32_t> map;
    std::vector<std::int32_t>& table = scratch.slotOfToken;
    if (direct) {
      table.assign(static_cast<std::size_t>(span), -1);
    } else {
      map.reserve(m_);
    }
    auto slotOf = [&](std::int32_t token) -> std::int32_t* {
      if (direct) {
        const std::int64_t at = std::int64_t{token} - lowest;
        return at >= 0 && at < span ? &table[static_cast<std::size_t>(at)] : nullptr;
      }
      auto it = map.find(token);
      return it == map.end() ? nullptr : &it->second;
    };

    // Occurrences of each token in rb, grouped by token, in increasing column order.
    std::vector<std::int32_t>& tokenOfColumn = scratch.tokenOfColumn;
    std::vector<std::int32_t>& counts = scratch.counts;
    tokenOfColumn.resize(m_);
    counts.clear();
    for (std::size_t c = 0; c < m_; ++c) {
      const std::int32_t token = b[m_ - 1 - c];
      std::int32_t* slot = direct ? slotOf(token) : &map.try_emplace(token, -1).first->second;
      if (*slot < 0) {
        *slot = static_cast<std::int32_t>(counts.size());
        counts.push_back(0);
      }
      tokenOfColumn[c] = *slot;
      ++counts[*slot];
    }
    const std::size_t tokens = counts.size();
    offsets_.assign(tokens + 1, 0);
    for (std::size_t t = 0; t < tokens; ++t) offsets_[t + 1] = offsets_[t] + counts[t];
    positions_.resize(m_);
    std::vector<std::int32_t>& fill = scratch.fill;
    fill.assign(offsets_.begin(), offsets_.end() - 1);
    for (std::size_t c = 0; c < m_; ++c) positions_[fill[tokenOfColumn[c]]++] = static_cast<std::int32_t>(c);

    // Frequent tokens get a dense mask; scattering their occurrences on every row would cost
    // more than the row itself. At most 4·64 tokens qualify, so dense masks stay small.
    const std::size_t denseThreshold = std::max<std::size_t>(8, words_ / 4);
    denseSlot_.assign(tokens, -1);
    std::size_t denseCount = 0;
    for (std::size_t t = 0; t < tokens; ++t) {
      if (static_cast<std::size_t>(counts[t]) >= denseThreshold)
        denseSlot_[t] = static_cast<std::int32_t>(denseCount++);
    }
    dense_ = scratch.dense.acquire(std::max<std::size_t>(1, denseCount * words_));
    std::fill(dense_, dense_ + denseCount * words_, Word{0});
    for (std::size_t t = 0; t < tokens; ++t) {
      if (denseSlot_[t] < 0) continue;
      Word* mask = dense_ + static_cast<std::size_t>(denseSlot_[t]) * words_;
      for (std::int32_t p = offsets_[t]; p < offsets_[t + 1]; ++p) setBit(mask, positions_[p]);
    }
    matches_ = scratch.matches.acquire(words_);
    std::fill(matches_, matches_ + words_, Word{0});

    // Row r consumes ra[r-1] = a[n-r]; -1 marks a token that never occurs in b.
    rowToken_.assign(n_ + 1, -1);
    for (std::size_t r = 1; r <= n_; ++r) {
      const std::int32_t* slot = slotOf(a[n_ - r]);
      if (slot) rowToken_[r] = *slot;
    }
  }

  std::size_t words() const { return words_; }

  // Words [from, to) of V_r from those of V_{r-1}: `prev` and `out` point at word `from` of
  // their rows (`out` may equal `prev`). Carries only run upwards and the band starts with no
  // carry, so these words depend on nothing outside them.
  void advance(const Word* prev, Word* out, std::size_t r, std::size_t from, std::size_t to) {
    const std::size_t count = to - from;
    const std::int32_t token = rowToken_[r];
    if (token < 0) {
      // No match on this row: L[r][c] = L[r-1][c] for every c.
      if (out != prev) std::memcpy(out, prev, count * sizeof(Word));
      return;
    }
    if (denseSlot_[token] >= 0) {
      advanceWords(prev, dense_ + static_cast<std::size_t>(denseSlot_[token]) * words_ + from, out, count);
      return;
    }
    // Only the occurrences inside the band are scattered.
    const std::int32_t* first = positions_.data() + offsets_[token];
    const std::int32_t* last = positions_.data() + offsets_[token + 1];
    const std::int32_t* lo =
        from == 0 ? first : std::lower_bound(first, last, static_cast<std::int32_t>(from * kWordBits));
    const std::int32_t* hi =
        to >= words_ ? last : std::lower_bound(lo, last, static_cast<std::int32_t>(to * kWordBits));
    for (const std::int32_t* p = lo; p < hi; ++p) setBit(matches_, *p);
    advanceWords(prev, matches_ + from, out, count);
    for (const std::int32_t* p = lo; p < hi; ++p) matches_[*p / kWordBits] = 0;
  }

  // Parity of (x xor y) over bits [from, to); x and y point at word `base` of their rows.
  static bool parity(const Word* x, const Word* y, std::size_t base, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    const std::size_t first = from / kWordBits - base;
    const std::size_t last = (to - 1) / kWordBits - base;
    const Word lowMask = kOnes << (from % kWordBits);
    const std::size_t topBits = to - ((to - 1) / kWordBits) * kWordBits;
    const Word highMask = topBits == kWordBits ? kOnes : (Word{1} << topBits) - 1;
    if (first == last) return std::popcount((x[first] ^ y[first]) & lowMask & highMask) & 1;
    Word acc = (x[first] ^ y[first]) & lowMask;
    for (std::size_t w = first + 1; w < last; ++w) acc ^= x[w] ^ y[w];
    acc ^= (x[last] ^ y[last]) & highMask;
    return std::popcount(acc) & 1;
  }

 private:
  static void setBit(Word* row, std::size_t bit) { row[bit / kWordBits] |= Word{1} << (bit % kWordBits); }

  std::size_t n_;
  std::size_t m_;
  std::size_t words_;
  std::vector<std::int32_t>& offsets_;
  std::vector<std::int32_t>& positions_;
  std::vector<std::int32_t>& denseSlot_;
  std::vector<std::int32_t>& rowToken_;
  Word* dense_ = nullptr;
  Word* matches_ = nullptr;
};

// Where a walk over the trimmed sequences stopped: one side is used up.
struct WalkEnd {
  std::size_t i;
  std::size_t j;
};

// The walk over the whole table, for small inputs. With at most 2^16 cells the shorter side
// has at most 255 tokens, so every length fits in a byte.
static_assert(EditScript::kSmallTableCells <= (std::size_t{1} << 16));
WalkEnd walkSmallTable(std::span<const std::int32_t> a, std::span<const std::int32_t> b, std::vector<OpKind>& ops) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  const std::size_t stride = m + 1;
  const std::unique_ptr<std::uint8_t[]> table(new std::uint8_t[(n + 1) * stride]);
  auto t = [&](std::size_t i, std::size_t j) -> std::uint8_t& { return table[i * stride + j]; };
  for (std::size_t j = 0; j <= m; ++j) t(n, j) = 0;
  for (std::size_t i = n; i-- > 0;) {
    t(i, m) = 0;
    for (std::size_t j = m; j-- > 0;) t(i, j) = a[i] == b[j] ? t(i + 1, j + 1) + 1 : std::max(t(i + 1, j), t(i, j + 1));
  }
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n && j < m) {
    if (a[i] == b[j]) {
      ops.push_back(OpKind::equal);
      ++i;
      ++j;
    } else if (t(i + 1, j) < t(i, j + 1)) {
      ops.push_back(OpKind::insert);
      ++j;
    } else {
      ops.push_back(OpKind::del);
      ++i;
    }
  }
  return {i, j};
}

// The length of some common subsequence (so at most the LCS): matches taken greedily, and after
// a mismatch the nearest pair of positions within a short look-ahead from which a run of equal
// tokens follows (a single equal token is not enough: white space between words matches on any
// diagonal, and would lead the greedy walk off the right one). Near the LCS for texts that share
// most of their tokens, which keeps the band narrow.
std::size_t commonSubsequenceLowerBound(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // True when a run of kResyncRun equal tokens (or one reaching an end) starts at (x, y).
  auto anchored = [&](std::size_t x, std::size_t y) {
    std::size_t run = 0;
    while (run < kResyncRun && x + run < n && y + run < m && a[x + run] == b[y + run]) ++run;
    return run == kResyncRun || (run > 0 && (x + run == n || y + run == m));
  };
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t length = 0;
  // Texts with little in common would spend the most here for the least gain; once the
  // searches have cost this much, the length found so far serves (any common length does).
  std::size_t searchBudget = kResyncSearchesPerToken * (n + m);
  while (i < n && j < m) {
    if (a[i] == b[j]) {
      ++length;
      ++i;
      ++j;
      continue;
    }
    if (searchBudget == 0) break;
    bool found = false;
    for (std::size_t step = 1; step <= kResyncLookahead && !found; ++step) {
      for (std::size_t x = 0; x <= step; ++x) {
        const std::size_t y = step - x;
        if (searchBudget > 0) --searchBudget;
        if (i + x < n && j + y < m && anchored(i + x, j + y)) {
          // Along a diagonal jump the tokens passed over still match where they are equal.
          for (std::size_t t = 0; x == y && t < x; ++t) length += a[i + t] == b[j + t] ? 1 : 0;
          i += x;
          j += y;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      // Nothing anchors nearby (a stretch rewritten word for word): follow the diagonal for a
      // while, taking its matches, before searching again.
      for (std::size_t t = 0; t < kResyncLookahead / 2 && i < n && j < m; ++t, ++i, ++j) {
        if (a[i] == b[j]) ++length;
      }
    }
  }
  return length;
}

WalkEnd walkBitRows(std::span<const std::int32_t> a, std::span<const std::int32_t> b, std::size_t blockBytes,
                    std::vector<OpKind>& ops) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  ThreadScratch& scratch = threadScratch();
  BitRows rows(a, b, scratch);
  const std::size_t words = rows.words();

  // The band of row r: words [low(r), high(r)] (see BitRows). Its low edge lies strictly below
  // column r - (n - B) and its top above column r + (m - B); both only grow with r.
  const std::size_t bound = commonSubsequenceLowerBound(a, b);
  const std::size_t extraDeletions = n - bound;
  const std::size_t extraInsertions = m - bound;
  auto low = [&](std::size_t r) { return r > extraDeletions + 1 ? (r - extraDeletions - 1) / kWordBits : 0; };
  auto high = [&](std::size_t r) { return std::min(words - 1, (r + extraInsertions + 1) / kWordBits); };
  // Stored rows hold `stride` words from their low edge: the band, plus all-ones words above it
  // that the next row and the parity may read.
  std::size_t widest = 0;
  for (std::size_t r : {std::size_t{0}, n}) widest = std::max(widest, high(r) - low(r) + 1);
  widest = std::max(widest, std::min(words, (extraDeletions + extraInsertions + 2) / kWordBits + 2));
  const std::size_t stride = widest + 2;
  const std::size_t rowBytes = stride * sizeof(Word);

  // Rows per block: what the budget holds, but never fewer than √n, so the checkpoints (one
  // row per block) cost no more than a block.
  const auto sqrtRows = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  const std::size_t budgetRows = blockBytes / rowBytes > 1 ? blockBytes / rowBytes - 1 : 1;
  const std::size_t blockRows = std::min(n, std::max(budgetRows, sqrtRows));
  const std::size_t blocks = (n + blockRows - 1) / blockRows;

  // Copies words [low(r), low(r) + stride) of a full-width row, ones past its end.
  auto store = [&](const Word* full, std::size_t r, Word* out) {
    const std::size_t from = low(r);
    const std::size_t count = std::min(stride, words - from);
    std::memcpy(out, full + from, count * sizeof(Word));
    std::fill(out + count, out + stride, kOnes);
  };

  // Forward pass over one full-width row updated in place (words below the band keep what
  // earlier rows left, words above it stay ones): V_{k·blockRows} for every block k.
  Word* checkpoints = scratch.checkpoints.acquire(blocks * stride);
  Word* current = scratch.current.acquire(words);
  std::fill(current, current + words, kOnes);
  store(current, 0, checkpoints);
  for (std::size_t r = 1; r <= (blocks - 1) * blockRows; ++r) {
    const std::size_t from = low(r);
    rows.advance(current + from, current + from, r, from, high(r) + 1);
    if (r % blockRows == 0) store(current, r, checkpoints + (r / blockRows) * stride);
  }

  // The walk needs rows from n down to 1; each block is rebuilt from its checkpoint when the
  // walk enters it.
  Word* block = scratch.block.acquire((blockRows + 1) * stride);
  std::size_t loadedBlock = blocks;  // none
  std::size_t blockLow = 0;
  auto rowPtr = [&](std::size_t r) { return block + (r - blockLow) * stride; };
  // The walk only moves to lower columns, so a block entered at column c is only read below
  // c and only the band words below it are rebuilt.
  auto load = [&](std::size_t k, std::size_t column) {
    blockLow = k * blockRows;
    const std::size_t top = std::min(n, blockLow + blockRows);
    const std::size_t needed = (column + kWordBits - 1) / kWordBits;
    std::memcpy(block, checkpoints + k * stride, rowBytes);
    for (std::size_t r = blockLow + 1; r <= top; ++r) {
      const std::size_t from = low(r);
      const std::size_t to = std::max(from, std::min(high(r) + 1, needed));
      Word* out = rowPtr(r);
      rows.advance(rowPtr(r - 1) + (from - low(r - 1)), out, r, from, to);
      std::fill(out + (to - from), out + stride, kOnes);
    }
    loadedBlock = k;
  };

  // Parity is kept per row: the walk only moves to lower columns within a row, so each new
  // column only adds the bits between the old and the new one.
  std::size_t parityRow = 0;  // none (rows start at 1)
  std::size_t parityColumn = 0;
  bool parityValue = false;

  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n && j < m) {
    if (a[i] == b[j]) {
      ops.push_back(OpKind::equal);
      ++i;
      ++j;
      continue;
    }
    const std::size_t r = n - i;
    const std::size_t c = m - j;
    const std::size_t k = (r - 1) / blockRows;
    if (k != loadedBlock) load(k, c);
    const std::size_t base = low(r);
    const Word* vr = rowPtr(r);
    const Word* vp = rowPtr(r - 1) + (base - low(r - 1));
    const std::size_t edge = base * kWordBits;
    if (parityRow == r && c <= parityColumn) {
      parityValue ^= BitRows::parity(vr, vp, base, c, parityColumn);
    } else {
      parityValue = BitRows::parity(vr, vp, base, edge, c);
    }
    parityRow = r;
    parityColumn = c;
    if (parityValue) {
      ops.push_back(OpKind::insert);
      ++j;
    } else {
      ops.push_back(OpKind::del);
      ++i;
    }
  }
  scratch.trim();
  return {i, j};
}

}  // namespace

std::vector<OpKind> EditScript::compute(std::span<const std::int32_t> a, std::span<const std::int32_t> b,
                                        std::size_t blockBytes, std::size_t smallTableCells) {
  std::vector<OpKind> ops;
  ops.reserve(a.size() + b.size());

  // A common prefix is walked as matches whatever follows, and the suffix table below it does
  // not depend on it.
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  ops.insert(ops.end(), prefix, OpKind::equal);
  a = a.subspan(prefix);
  b = b.subspan(prefix);
  const std::size_t n = a.size();
  const std::size_t m = b.size();

  // A common suffix S adds |S| to every suffix length in front of it (LCS(xS, yS) =
  // LCS(x, y) + |S|), so the walk over the sequences without it takes the same steps until one
  // side is used up. From there the rest of one side followed by S faces S alone, where every
  // optimal path matches a token as soon as it is equal and otherwise skips the longer side.
  std::size_t suffix = 0;
  while (suffix < n && suffix < m && a[n - 1 - suffix] == b[m - 1 - suffix]) ++suffix;
  const std::span<const std::int32_t> coreA = a.first(n - suffix);
  const std::span<const std::int32_t> coreB = b.first(m - suffix);

  WalkEnd end{0, 0};
  if (!coreA.empty() && !coreB.empty()) {
    if ((coreA.size() + 1) * (coreB.size() + 1) <= std::min(smallTableCells, kSmallTableCells)) {
      end = walkSmallTable(coreA, coreB, ops);
    } else {
      end = walkBitRows(coreA, coreB, blockBytes, ops);
    }
  }
  std::size_t i = end.i;
  std::size_t j = end.j;
  if (j == coreB.size()) {
    while (i < n) {
      if (j < m && a[i] == b[j]) {
        ops.push_back(OpKind::equal);
        ++j;
      } else {
        ops.push_back(OpKind::del);
      }
      ++i;
    }
  } else {
    while (j < m) {
      if (i < n && a[i] == b[j]) {
        ops.push_back(OpKind::equal);
        ++i;
      } else {
        ops.push_back(OpKind::insert);
      }
      ++j;
    }
  }
  ops.insert(ops.end(), n - i, OpKind::del);
  ops.insert(ops.end(), m - j, OpKind::insert);
  return ops;
}

}  // namespace zq
