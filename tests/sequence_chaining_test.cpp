/*
 * Checks how a list of expressions is folded into nested exec2 and exec3 calls. One pass of
 * chainPass rewrites the list in place, and chainToOne returns the single expression left at the
 * end. Fixed tables pin the exact text for short lists, then longer lists compare chainToOne with
 * chainPass repeated until at most one element is left.
 */
#include <gtest/gtest.h>

#include "reference_operations.h"

namespace quorvane {
namespace {

// Gives one-letter operands from "a" on; a count above 26 would run past "z".
std::vector<std::string> letters(int count) {
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) list.emplace_back(1, static_cast<char>('a' + i));
  return list;
}

TEST(ChainPass, GroupsByThreesFromTheFront) {
  const std::vector<std::vector<std::string>> afterOnePass = {
      {},
      {"a"},
      {"exec2(a,b)"},
      {"exec3(a,b,c)"},
      {"exec3(a,b,c)", "d"},
      {"exec3(a,b,c)", "exec2(d,e)"},
      {"exec3(a,b,c)", "exec3(d,e,f)"},
      {"exec3(a,b,c)", "exec3(d,e,f)", "g"},
  };
  // The index is also the number of operands: row 4 starts from a, b, c, d, where the lone d stays
  // unwrapped.
  for (std::size_t n = 0; n < afterOnePass.size(); ++n) {
    std::vector<std::string> list = letters(static_cast<int>(n));
    testing::chainPass(list);
    EXPECT_EQ(list, afterOnePass[n]) << n << " elements";
  }
}

TEST(ChainToOne, NestsUntilOneExpressionIsLeft) {
  const std::string expected[] = {
      "",
      "a",
      "exec2(a,b)",
      "exec3(a,b,c)",
      "exec2(exec3(a,b,c),d)",
      "exec2(exec3(a,b,c),exec2(d,e))",
      "exec2(exec3(a,b,c),exec3(d,e,f))",
      "exec3(exec3(a,b,c),exec3(d,e,f),g)",
      "exec3(exec3(a,b,c),exec3(d,e,f),exec2(g,h))",
      "exec3(exec3(a,b,c),exec3(d,e,f),exec3(g,h,i))",
      "exec2(exec3(exec3(a,b,c),exec3(d,e,f),exec3(g,h,i)),j)",
  };
  // Ten operands take three passes: ten become four, with j left over, then two, then the one
  // exec2 that holds j.
  for (int n = 0; n <= 10; ++n) EXPECT_EQ(testing::chainToOne(letters(n)), expected[n]) << n;
}

// The product writes the chain in one pass; it must agree with chainPass
// applied until one element is left, across several levels of grouping.
TEST(ChainToOne, AgreesWithRepeatedPasses) {
  // 400 elements shrink to 134, 45, 15, 5, 2 and 1, so six levels of grouping are reached.
  for (int n = 0; n <= 400; ++n) {
    std::vector<std::string> list;
    for (int i = 0; i < n; ++i) list.push_back(std::to_string(i));
    std::vector<std::string> passed = list;
    while (passed.size() > 1) testing::chainPass(passed);
    // An empty list has no front element; its chain is the empty string.
    EXPECT_EQ(testing::chainToOne(list), passed.empty() ? "" : passed.front()) << n;
  }
}

TEST(ChainToOne, KeepsOperandsByteForByte) {
  EXPECT_EQ(testing::chainToOne({"x\r\n1", " y ", "\tz"}), "exec3(x\r\n1, y ,\tz)");
}

}  // namespace
}  // namespace quorvane
