/*
 * Checks RewritePolish::apply against fixed input and expected pairs. The cases cover typo fixes,
 * capitals at sentence starts and for a lone "i", single spaces after punctuation, a full stop
 * added only where the text ends without one, trailing spaces cut per line, and blank or
 * emoji-ending text.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"
#include "tools/dev-backend/RewritePolish.h"

namespace zq::devbackend {
namespace {

TEST(RewritePolishTest, DeterministicCleanUp) {
  const std::pair<const char*, const char*> cases[] = {
      {"teh  quick fox.i think so", "The quick fox. I think so."},
      {"hello world", "Hello world."},
      {"i recieve it.Then  we go!", "I receive it. Then we go!"},
      {"Teh report, wich i wrote", "The report, which I wrote."},
      {"see example.com for e.g. details", "See example.com for e.g. Details."},
      {"what is it?   yes   \n", "What is it? Yes.\n"},
      {"line one  \nline two", "Line one\nline two."},
      {"Already fine.", "Already fine."},
      {"   ", "   "},
      {"ends with emoji 🙂", "Ends with emoji 🙂"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(RewritePolish::apply(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
  }
}

}  // namespace
}  // namespace zq::devbackend
