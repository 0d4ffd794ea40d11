#include <gtest/gtest.h>

#include <random>

#include "DiffOracle.h"
#include "app/diff/EditScript.h"

namespace zq {
namespace {

using testing::DiffOracle;

constexpr int kProseCases = 40;

// Token sequences shaped like prose: words from a skewed vocabulary with one white-space token
// between them, so white space matches on every diagonal, as it does in real paragraphs.
std::vector<std::int32_t> prose(std::mt19937& rng, std::size_t words, int vocabulary) {
  std::vector<std::int32_t> out;
  for (std::size_t k = 0; k < words; ++k) {
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    out.push_back(1 + static_cast<std::int32_t>(u * u * vocabulary));
    if (k + 1 < words) out.push_back(0);
  }
  return out;
}

// Replaced, inserted and deleted words and runs, at a rate of `share` per word.
std::vector<std::int32_t> edit(std::mt19937& rng, const std::vector<std::int32_t>& text, double share, int vocabulary) {
  std::vector<std::int32_t> out;
  std::uniform_real_distribution<double> chance(0, 1);
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == 0 || chance(rng) >= share) {
      out.push_back(text[k]);
      continue;
    }
    switch (rng() % 4) {
      case 0:  // replaced
        out.push_back(1 + static_cast<std::int32_t>(rng() % vocabulary));
        break;
      case 1:  // a word inserted after it
        out.insert(out.end(), {text[k], 0, 1 + static_cast<std::int32_t>(rng() % vocabulary)});
        break;
      case 2:  // deleted with the white space after it
        ++k;
        break;
      default: {  // a run of words deleted
        const std::size_t skip = 2 * (1 + rng() % 6);
        k += std::min(skip, text.size() - k - 1);
        break;
      }
    }
  }
  return out;
}

// Long sequences that differ a little, a lot or entirely, walked with small and large blocks:
// the same steps as the full table every time.
TEST(EditScriptBand, ProseLikeSequencesMatchTheFullTable) {
  std::mt19937 rng(31);
  const std::size_t budgets[] = {64, 4096, EditScript::kDefaultBlockBytes};
  for (int k = 0; k < kProseCases; ++k) {
    const int vocabulary = 3 + static_cast<int>(rng() % 400);
    const std::vector<std::int32_t> a = prose(rng, 100 + rng() % 600, vocabulary);
    const double shares[] = {0.02, 0.05, 0.3, 0.8};
    std::vector<std::int32_t> b =
        k % 7 == 6 ? prose(rng, 100 + rng() % 600, vocabulary) : edit(rng, a, shares[k % 4], vocabulary);
    if (k % 5 == 4) b.insert(b.end(), a.end() - std::min<std::size_t>(a.size(), 40), a.end());  // shared ending
    const std::vector<OpKind> expected = DiffOracle::operations(a, b);
    const std::vector<OpKind> swapped = DiffOracle::operations(b, a);
    for (std::size_t budget : budgets) {
      ASSERT_EQ(EditScript::compute(a, b, budget, 0), expected) << "case " << k << " budget " << budget;
      ASSERT_EQ(EditScript::compute(b, a, budget, 0), swapped) << "case " << k << " swapped, budget " << budget;
    }
  }
}

// A shared ending after a part of one side that contains its first token: the walk must match
// that token as soon as it meets it, as the full table says.
TEST(EditScriptBand, SharedEndingsMatchTheFullTable) {
  const std::vector<std::vector<std::int32_t>> sides = {
      {1, 2},          {2},          {2, 1, 2}, {1, 2, 1, 2}, {2, 2, 2}, {2, 2},
      {3, 1, 2, 1, 2}, {1, 3, 2, 2}, {4, 4, 1}, {1},          {},        {1, 2, 3, 1, 2, 3},
  };
  for (const auto& x : sides) {
    for (const auto& y : sides) {
      ASSERT_EQ(EditScript::compute(x, y), DiffOracle::operations(x, y));
      ASSERT_EQ(EditScript::compute(x, y, 8, 0), DiffOracle::operations(x, y));
    }
  }
}

}  // namespace
}  // namespace zq
