#include "preprocess/comment_scanner.h"

#include <random>

#include <gtest/gtest.h>

#include "preprocess/comment_codes.h"
#include "preprocess/directives.h"
#include "preprocess/pending_text.h"
#include "rules/rule_table.h"
#include "scan_results.h"
#include "testing/includes/temp_library.h"

namespace quorvane {
namespace {

using testing::PreprocessingFor;
using testing::rulesIn;
using testing::RuleValues;
using testing::scan;
using testing::ScanResult;
using testing::TempLibrary;
using K = RuleKind;

TEST(CommentScanner, RemovesCommentsAndCarriesOutDirectivesInTextOrder) {
  struct Case {
    std::string input;
    std::string expected;
    std::vector<RuleValues> rules;
  };
  const Case cases[] = {
      {"a=1; // note\r\nb=a/2;", "a=1; b=a/2;", {}},
      {"x=1;/* two\r\nlines */y=2;", "x=1;y=2;", {}},
      {"x=1; /* open to the end", "x=1; ", {}},
      {"#define K 3\r\nx=K;", "x=K;", {{"K", "3", K::IgnoreCase}}},
      {"x=y # note\r\nz=1;", "x=y z=1;", {}},
      {"a/*/b", "ab", {}},
      {"u=v/w/2;", "u=v/w/2;", {}},
      // Only CR LF ends a line; a lone LF or CR does not.
      {"a// x\nb\rc\r\nd", "ad", {}},
      {"#define A 1\nB\r\nC", "C", {{"A", "1\nB", K::IgnoreCase}}},
      // Comments and directives on the last line run to the end.
      {"a//b", "a", {}},
      {"a#define T 1", "a", {{"T", "1", K::IgnoreCase}}},
      {"a/", "a/", {}},
      {"/", "/", {}},
      {"a/\r\n/b", "a/\r\n/b", {}},
      // Rules come in text order, #define and comment codes mixed.
      {"#define A 1\r\n//$nimbrell_replacement=b->2\r\n#define c(x) x\r\n",
       "",
       {{"A", "1", K::IgnoreCase}, {"b", "2", K::IgnoreCase}, {"c(x)", "x", K::CStyle}}},
  };
  for (const Case& c : cases) {
    const ScanResult result = scan(c.input);
    EXPECT_EQ(result.text, c.expected) << c.input;
    EXPECT_EQ(result.rules, c.rules) << c.input;
  }
}

TEST(CommentScanner, HandsLineCommentsToTheCommentCodes) {
  EXPECT_EQ(scan("//$nimbrell_mode=linear\r\nx=1;").options.mode, TranslationMode::Linear);
  EXPECT_EQ(scan("x=1;//$nimbrell_mode=plus").options.mode, TranslationMode::Plus);
  // The last code that sets an option wins.
  EXPECT_EQ(scan("//$nimbrell_mode=plus\r\n//$nimbrell_mode=assign\r\n").options.mode,
            TranslationMode::Assign);
}

TEST(CommentScanner, TheKeptSlashPlaceholderTurnsTheCodesOwnCopyIntoASlash) {
  EXPECT_EQ(scan("a=fgsfoihjoadas;b=c/d;").text, "a=/;b=c/d;");
  EXPECT_EQ(scan("fgsf/oihjoadas").text, "fgsf/oihjoadas");
}

TEST(CommentScanner, IncludedTextIsScannedBeforeWhatFollowsTheDirective) {
  TempLibrary library;
  library.write("open.txt", "o=1;/* runs on");
  library.write("define.txt", "#define Z 9");
  library.write("mode.txt", "//$nimbrell_mode=linear");
  library.write("outer.txt", "#include define.txt");

  // A block comment opened in the file closes in the code after the line.
  EXPECT_EQ(scan("#include open.txt\r\nstill comment */x=Z;", library.includes()).text,
            ";\r\no=1;x=Z;");
  // The file's #define comes before the one that follows the #include.
  const ScanResult nested = scan("#include outer.txt\r\n#define Z 8\r\nx=Z;", library.includes());
  EXPECT_EQ(nested.text, ";\r\n;\r\n;;x=Z;");
  EXPECT_EQ(nested.rules,
            (std::vector<RuleValues>{{"Z", "9", K::IgnoreCase}, {"Z", "8", K::IgnoreCase}}));
  // A comment code on the file's last line ends at the CR LF after the file.
  const ScanResult mode = scan("#include mode.txt\r\nx=1;", library.includes());
  EXPECT_EQ(mode.text, ";\r\n;x=1;");
  EXPECT_EQ(mode.options.mode, TranslationMode::Linear);
}

// The scan as the host's translator has always described it: find the first
// "/" or "#" from the very start of the text, rewrite there, start again.
// Quadratic, and kept here only as the measure of the real scanner.
std::string restartingScan(Preprocessing& preprocessing, std::string text) {
  const std::string placeholder = "fgsfoihjoadas";
  for (std::size_t at = text.find_first_of("/#"); at != std::string::npos;
       at = text.find_first_of("/#")) {
    if (text[at] == '#') {
      const std::size_t end = text.find("\r\n", at);
      const std::string directive =
          text.substr(at + 1, end == std::string::npos ? end : end - at - 1);
      text.replace(at, end == std::string::npos ? end : end + 2 - at,
                   handleDirective(directive, preprocessing));
    } else if (at + 1 < text.size() && text[at + 1] == '*') {
      const std::size_t end = text.find("*/", at);
      text.erase(at, end == std::string::npos ? end : end + 2 - at);
    } else if (at + 1 < text.size() && text[at + 1] == '/') {
      const std::size_t end = text.find("\r\n", at);
      applyCommentCode(preprocessing.options, preprocessing.rules,
                       text.substr(at + 2, end == std::string::npos ? end : end - at - 2));
      text.erase(at, end == std::string::npos ? end : end + 2 - at);
    } else {
      text.replace(at, 1, placeholder);
    }
  }
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + 1)) {
    text.replace(at, placeholder.size(), "/");
  }
  return text;
}

TEST(CommentScanner, MatchesTheRestartingScanOnRandomCode) {
  TempLibrary library;
  library.write("open.txt", "o/*x\n");
  library.write("close.txt", "*/ c/");
  library.write("mode.txt", "//$nimbrell_mode=plus");
  library.write("nested.txt", "n#include open.txt");
  library.write("self.txt", "s=/\r\n#include self.txt");
  library.write("define.txt", "#define d(x) x ## 1\r\n#define e 2");

  // clang-format off
  const std::vector<std::string> tokens = {
      "/", "*", "#", "\r\n", "\r", "\n", "a", " ", "=", ";",
      "fgsfoihjoadas", "fgsf", "oihjoadas", "/*", "*/", "//", "//$",
      "#include open.txt", "#include close.txt", "#include mode.txt",
      "#include nested.txt", "#include self.txt", "#include define.txt", "#include no.txt",
      "#define A b", "#define f(x) x", "//$nimbrell_mode=linear",
      "//$nimbrell_replacement=a->b", "//$nimbrell_transfirst=on",
      // Long runs without "/" and "#", across the windows a search reads.
      std::string(70, 'a'), std::string(150, ' ')};
  // clang-format on
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
  std::uniform_int_distribution<int> length(0, 30);

  for (int round = 0; round < 400; ++round) {
    std::string code;
    for (int n = length(random); n > 0; --n) code += tokens[pick(random)];

    PreprocessingFor expectedPreprocessing(library.includes());
    const std::string expected = restartingScan(expectedPreprocessing.context, code);
    const auto expectedRules = rulesIn(expectedPreprocessing.rules);
    const TranslationOptions& expectedOptions = expectedPreprocessing.options;

    const ScanResult result = scan(code, library.includes());
    ASSERT_EQ(result.text, expected) << "code: " << code;
    ASSERT_EQ(result.rules, expectedRules) << "code: " << code;
    ASSERT_EQ(result.options.mode, expectedOptions.mode) << "code: " << code;
    ASSERT_EQ(result.options.transFirst, expectedOptions.transFirst) << "code: " << code;
  }
}

TEST(PendingText, FindsALineEndOrCommentEndSplitAcrossIncludedText) {
  WorkBudget budget{TranslationBounds{}};
  PendingText pending("\nrest");
  pending.pushFront("line\r");
  std::string line;
  EXPECT_TRUE(pending.readThrough("\r\n", &line, budget));
  EXPECT_EQ(line, "line");

  std::string out;
  EXPECT_FALSE(pending.copyUntilEither(out, '/', '#', budget));
  EXPECT_EQ(out, "rest");

  PendingText comment("/after");
  comment.pushFront("x*");
  EXPECT_TRUE(comment.readThrough("*/", nullptr, budget));
  out.clear();
  comment.copyUntilEither(out, '/', '#', budget);
  EXPECT_EQ(out, "after");
}

}  // namespace
}  // namespace quorvane
