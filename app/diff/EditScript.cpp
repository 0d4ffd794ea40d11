#include "app/diff/EditScript.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace zq {

namespace {

using Word = std::uint64_t;
constexpr std::size_t kWordBits = 64;

// Bit-parallel LCS rows (Allison–Dix, Hyyrö) over the reversed sequences ra = reverse(a) and
// rb = reverse(b), with L[r][c] = LCS of ra[..r) and rb[..c). Row r is a bit vector V_r over
// c in [0, m): bit c is set when L[r][c+1] == L[r][c]. V_0 is all ones.
//
// The suffix table of the walk is T[i][j] = L[n-i][m-j]. When a[i] != b[j] the walk inserts
// exactly when T[i][j] - T[i+1][j] = 1 (then T[i][j+1] = T[i][j] > T[i+1][j]). That difference
// is L[r][c] - L[r-1][c] with r = n-i, c = m-j; it starts at 0 for c = 0 and stays 0 or 1,
// so every column below c where V_r and V_{r-1} differ flips it: it equals the parity of
// (V_r xor V_{r-1}) over the bits below c.
class BitRows {
 public:
  BitRows(std::span<const std::int32_t> a, std::span<const std::int32_t> b)
      : n_(a.size()), m_(b.size()), words_((m_ + kWordBits - 1) / kWordBits), scratch_(words_, 0) {
    // Occurrences of each token in rb, grouped by token.
    std::unordered_map<std::int32_t, std::int32_t> index;
    index.reserve(m_);
    std::vector<std::int32_t> tokenOfColumn(m_);
    std::vector<std::int32_t> counts;
    for (std::size_t c = 0; c < m_; ++c) {
      auto [it, inserted] = index.try_emplace(b[m_ - 1 - c], static_cast<std::int32_t>(counts.size()));
      if (inserted) counts.push_back(0);
      tokenOfColumn[c] = it->second;
      ++counts[it->second];
    }
    const std::size_t tokens = counts.size();
    offsets_.assign(tokens + 1, 0);
    for (std::size_t t = 0; t < tokens; ++t) offsets_[t + 1] = offsets_[t] + counts[t];
    positions_.resize(m_);
    std::vector<std::int32_t> fill(offsets_.begin(), offsets_.end() - 1);
    for (std::size_t c = 0; c < m_; ++c) positions_[fill[tokenOfColumn[c]]++] = static_cast<std::int32_t>(c);

    // Frequent tokens get a dense mask; scattering their occurrences on every row would cost
    // more than the row itself. At most 4·64 tokens qualify, so dense masks stay small.
    const std::size_t denseThreshold = std::max<std::size_t>(8, words_ / 4);
    denseSlot_.assign(tokens, -1);
    for (std::size_t t = 0; t < tokens; ++t) {
      if (static_cast<std::size_t>(counts[t]) < denseThreshold) continue;
      denseSlot_[t] = static_cast<std::int32_t>(dense_.size() / words_);
      dense_.resize(dense_.size() + words_, 0);
      Word* mask = dense_.data() + dense_.size() - words_;
      for (std::int32_t p = offsets_[t]; p < offsets_[t + 1]; ++p) setBit(mask, positions_[p]);
    }

    // Row r consumes ra[r-1] = a[n-r]; -1 marks a token that never occurs in b.
    rowToken_.assign(n_ + 1, -1);
    for (std::size_t r = 1; r <= n_; ++r) {
      auto it = index.find(a[n_ - r]);
      if (it != index.end()) rowToken_[r] = it->second;
    }
  }

  std::size_t words() const { return words_; }

  static void fillOnes(Word* row, std::size_t words) { std::fill(row, row + words, ~Word{0}); }

  // V_r from V_{r-1}, its lowest `words` words only; `out` may equal `prev`. Carries only run
  // upwards, so the low words of a row depend on nothing above them.
  void advance(const Word* prev, Word* out, std::size_t r, std::size_t words) {
    const std::int32_t token = rowToken_[r];
    if (token < 0) {
      // No match on this row: L[r][c] = L[r-1][c] for every c.
      if (out != prev) std::memcpy(out, prev, words * sizeof(Word));
      return;
    }
    const Word* mask;
    const bool sparse = denseSlot_[token] < 0;
    if (sparse) {
      for (std::int32_t p = offsets_[token]; p < offsets_[token + 1]; ++p) setBit(scratch_.data(), positions_[p]);
      mask = scratch_.data();
    } else {
      mask = dense_.data() + static_cast<std::size_t>(denseSlot_[token]) * words_;
    }
    Word carry = 0;
    for (std::size_t w = 0; w < words; ++w) {
      const Word v = prev[w];
      const Word u = v & mask[w];
      const Word t = v + u;
      const Word c1 = t < v;
      const Word s = t + carry;
      const Word c2 = s < t;
      carry = c1 | c2;
      out[w] = s | (v & ~u);
    }
    if (sparse) {
      for (std::int32_t p = offsets_[token]; p < offsets_[token + 1]; ++p) scratch_[positions_[p] / kWordBits] = 0;
    }
  }

  // Parity of (x xor y) over bits [from, to).
  static bool parity(const Word* x, const Word* y, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    std::size_t first = from / kWordBits;
    const std::size_t last = (to - 1) / kWordBits;
    const Word lowMask = ~Word{0} << (from % kWordBits);
    const std::size_t topBits = to - last * kWordBits;
    const Word highMask = topBits == kWordBits ? ~Word{0} : (Word{1} << topBits) - 1;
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
  std::vector<std::int32_t> offsets_;
  std::vector<std::int32_t> positions_;
  std::vector<std::int32_t> denseSlot_;
  std::vector<Word> dense_;
  std::vector<std::int32_t> rowToken_;
  std::vector<Word> scratch_;
};

// The walk over the whole table, for small inputs. With at most 2^16 cells the shorter side
// has at most 255 tokens, so every length fits in a byte.
static_assert(EditScript::kSmallTableCells <= (std::size_t{1} << 16));
void walkSmallTable(std::span<const std::int32_t> a, std::span<const std::int32_t> b, std::vector<OpKind>& ops) {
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
  ops.insert(ops.end(), n - i, OpKind::del);
  ops.insert(ops.end(), m - j, OpKind::insert);
}

}  // namespace

std::vector<OpKind> EditScript::compute(std::span<const std::int32_t> a, std::span<const std::int32_t> b,
                                        std::size_t blockBytes, std::size_t smallTableCells) {
  std::vector<OpKind> ops;
  ops.reserve(a.size() + b.size());

  // A common prefix is walked as matches whatever follows, and the suffix table below it does
  // not depend on it. (A common suffix cannot be trimmed: it changes the table's values.)
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  ops.insert(ops.end(), prefix, OpKind::equal);
  a = a.subspan(prefix);
  b = b.subspan(prefix);
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  if (n == 0 || m == 0) {
    ops.insert(ops.end(), n, OpKind::del);
    ops.insert(ops.end(), m, OpKind::insert);
    return ops;
  }
  if ((n + 1) * (m + 1) <= std::min(smallTableCells, kSmallTableCells)) {
    walkSmallTable(a, b, ops);
    return ops;
  }

  BitRows rows(a, b);
  const std::size_t words = rows.words();
  const std::size_t rowBytes = words * sizeof(Word);

  // Rows per block: what the budget holds, but never fewer than √n, so the checkpoints (one
  // row per block) cost no more than a block.
  const auto sqrtRows = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  const std::size_t budgetRows = blockBytes / rowBytes > 1 ? blockBytes / rowBytes - 1 : 1;
  const std::size_t blockRows = std::min(n, std::max(budgetRows, sqrtRows));
  const std::size_t blocks = (n + blockRows - 1) / blockRows;

  // Forward pass: V_{k·blockRows} for every block k.
  std::vector<Word> checkpoints(blocks * words);
  BitRows::fillOnes(checkpoints.data(), words);
  if (blocks > 1) {
    std::vector<Word> current(words);
    BitRows::fillOnes(current.data(), words);
    for (std::size_t r = 1; r <= (blocks - 1) * blockRows; ++r) {
      rows.advance(current.data(), current.data(), r, words);
      if (r % blockRows == 0) std::memcpy(checkpoints.data() + (r / blockRows) * words, current.data(), rowBytes);
    }
  }

  // The walk needs rows from n down to 1; each block is rebuilt from its checkpoint when the
  // walk enters it.
  std::vector<Word> block((blockRows + 1) * words);
  std::size_t loadedBlock = blocks;  // none
  std::size_t blockLow = 0;
  auto rowPtr = [&](std::size_t r) { return block.data() + (r - blockLow) * words; };
  // The walk only moves to lower columns, so a block entered at column c is only read below
  // c and only that many low words of its rows are rebuilt.
  auto load = [&](std::size_t k, std::size_t column) {
    blockLow = k * blockRows;
    const std::size_t high = std::min(n, blockLow + blockRows);
    const std::size_t needed = (column + kWordBits - 1) / kWordBits;
    std::memcpy(block.data(), checkpoints.data() + k * words, needed * sizeof(Word));
    for (std::size_t r = blockLow + 1; r <= high; ++r) rows.advance(rowPtr(r - 1), rowPtr(r), r, needed);
    loadedBlock = k;
  };

  // Parity is kept per row: the walk only moves to lower columns within a row, so each new
  // column only adds the bits between the old and the new one.
  std::size_t parityRow = 0;  // none (rows start at 1)
  std::size_t parityColumn = 0;
  bool parityValue = false;

  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n) {
    if (j == m) {
      ops.insert(ops.end(), n - i, OpKind::del);
      i = n;
      break;
    }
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
    const Word* vr = rowPtr(r);
    const Word* vp = rowPtr(r - 1);
    if (parityRow == r && c <= parityColumn) {
      parityValue ^= BitRows::parity(vr, vp, c, parityColumn);
    } else {
      parityValue = BitRows::parity(vr, vp, 0, c);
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
  ops.insert(ops.end(), m - j, OpKind::insert);
  return ops;
}

}  // namespace zq
