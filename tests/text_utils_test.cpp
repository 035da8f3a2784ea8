/*
 * Runs tables of inputs and expected results through the basic text helpers. Replacing, splitting,
 * trimming and lowercasing write their result into an argument, so those tests start from a fresh
 * variable for each case and compare it after the call. trimmed and findClosingParen are checked
 * by what they return.
 */
#include "base/text_utils.h"

#include <gtest/gtest.h>

#include "reference_operations.h"

namespace quorvane {
namespace {

TEST(ReplaceAll, ScansLeftToRightWithoutRescanningInsertedText) {
  struct Case {
    std::string text, from, to, expected;
  };
  // In "aaa" the hit at 0 uses up two bytes and the search resumes at 2, where a single "a" is
  // left, hence "ba". An empty search string changes nothing.
  const Case cases[] = {
      {"aaa", "aa", "b", "ba"},
      {"aa", "a", "aa", "aaaa"},
      {"x+x", "x", "xx", "xx+xx"},
      {"no hit here", "zz", "y", "no hit here"},
      {"abc", "", "y", "abc"},
      {"", "a", "b", ""},
      {"a;b;c", ";", "dummysemicolondummy", "adummysemicolondummybdummysemicolondummyc"},
      {"aXbXc", "X", "", "abc"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    replaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.from << " -> " << c.to;
  }
}

TEST(Split, CutsAtDelimiterUpToTheLimit) {
  struct Case {
    std::string text;
    std::string delimiter;
    int limit;
    std::vector<std::string> expected;
  };
  // A positive limit is the most pieces allowed, and the last one keeps the rest uncut: "a=b=c"
  // with 2 gives "a" and "b=c". With -1 every delimiter cuts, and 0 leaves an empty list. Empty
  // text still gives one empty piece.
  const Case cases[] = {
      {"a=b=c", "=", 2, {"a", "b=c"}},
      {"define  X", " ", 3, {"define", "", "X"}},
      {"define K 3 // three", " ", 3, {"define", "K", "3 // three"}},
      {"a,,b,", ",", -1, {"a", "", "b", ""}},
      {"", ",", -1, {""}},
      {"abc", "=", 2, {"abc"}},
      {"a=b", "=", 1, {"a=b"}},
      {"a=b", "=", 0, {}},
  };
  for (const Case& c : cases) {
    // Starts with old entries to show that split replaces the list's contents and does not append
    // to them.
    std::vector<std::string> list = {"stale", "pieces"};
    split(list, c.text, c.delimiter, c.limit);
    EXPECT_EQ(list, c.expected) << c.text << " limit " << c.limit;
  }
}

TEST(Trim, RemovesSpaceCrLfButKeepsTabs) {
  const std::pair<std::string, std::string> cases[] = {
      {"  x = 1 \r\n", "x = 1"}, {" \r\n \n\r ", ""},     {"", ""},
      {"\tx\t", "\tx\t"},        {"\r\n\ty \r\n", "\ty"},
  };
  for (const auto& [input, expected] : cases) {
    std::string text = input;
    trim(text);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(trimmed(input), expected);
  }
}

TEST(ToLowerAscii, FoldsOnlyAsciiLetters) {
  // Includes the neighbours of both letter ranges, "@" and "[", "`" and "{", to catch a range that
  // is off by one, and bytes from 0x80 up, which must stay as they are.
  std::string text = "AbZ09_@[`{\x80\xC4\xFF";
  toLowerAscii(text);
  EXPECT_EQ(text, "abz09_@[`{\x80\xC4\xFF");
}

TEST(FindClosingParen, ReturnsWhereTheCountFallsBackToZero) {
  // In "f(a(b)c)d" the count goes 1, 2, 1, 0 and ends at index 7. In ")(a)" it goes to -1 and
  // rises to 0 at the "(", which is no closing position, so nothing is found. Square brackets do
  // not count.
  const std::pair<std::string, std::size_t> cases[] = {
      {"f(a(b)c)d", 7}, {"(a))", 2},       {")(a)", notFound}, {"a)b(c)", notFound},
      {"", notFound},   {"abc", notFound}, {"((a)", notFound}, {"[(]", notFound},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(testing::findClosingParen(text), expected) << text;
  }
}

}  // namespace
}  // namespace quorvane
