#include "preprocess/directives.h"

#include <gtest/gtest.h>

#include "preprocess/include_name.h"
#include "preprocess/text_mode.h"
#include "scan_results.h"
#include "temp_library.h"
#include "translate/driver.h"

namespace quorvane {
namespace {

using testing::RuleValues;
using testing::rulesInTable;
using testing::TempLibrary;
using K = RuleKind;

std::string scanned(std::string text) { return testing::scan(std::move(text)).text; }

std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Define, AddsARuleAndLeavesNothing) {
  struct Case {
    std::string directive;
    std::vector<RuleValues> rules;
  };
  const Case cases[] = {
      {"define K 3", {{"K", "3", K::IgnoreCase}}},
      {"define sq(v) (v)*(v)", {{"sq(v)", "(v)*(v)", K::CStyle}}},
      {"define K", {}},
      {"define K ", {{"K", "", K::IgnoreCase}}},
      {"define f(a, b) a+b", {{"f(a,", "b) a+b", K::CStyle}}},
      {"define  K 3", {{"", "K 3", K::IgnoreCase}}},
      {"define K 3 // three", {{"K", "3 // three", K::IgnoreCase}}},
      {"define", {}},
      {"DEFINE K 3", {}},
      {" define K 3", {}},
      {"define\tK 3", {}},
      {"pragma once", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    clearRules();
    IncludeBudget includes;
    EXPECT_EQ(handleDirective(c.directive, includes), "") << c.directive;
    EXPECT_EQ(rulesInTable(), c.rules) << c.directive;
  }
}

TEST(Include, PutsTheFileBetweenStatementEnds) {
  const TempLibrary library;
  library.write("lib.txt", "c=3;\r\nd=4;\r\n");
  library.write("empty.txt", "");
  library.write("sub/lib.txt", "s=1;");
  library.write(" lib.txt", "spaced");
  struct Case {
    std::string directive;
    std::string expected;
  };
  const Case cases[] = {
      {"include lib.txt", ";\r\nc=3;\nd=4;\n\r\n;"},
      {"include missing.txt", ""},
      {"include empty.txt", ";\r\n\r\n;"},
      {"include sub\\lib.txt", ";\r\ns=1;\r\n;"},
      {"include sub/lib.txt", ";\r\ns=1;\r\n;"},
      {"include sub", ""},  // a directory is no file
      {"include  lib.txt", ";\r\nspaced\r\n;"},  // the name is not trimmed
      {"include lib.txt // shared", ""},
      {"include", ""},
      {"include ", ""},
      {"INCLUDE lib.txt", ""},
      {"include\tlib.txt", ""},
  };
  for (const Case& c : cases) {
    IncludeBudget includes;
    EXPECT_EQ(handleDirective(c.directive, includes), c.expected) << c.directive;
  }
  EXPECT_EQ(scanned("a=1;\r\n#include lib.txt\r\nb=2;"), "a=1;\r\n;\r\nc=3;\nd=4;\n\r\n;b=2;");
}

TEST(Include, ReadsFilesInTextModeTheSameOnEveryBuild) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\rb\r"},
      {"a\r\r\nb", "a\r\nb"},
      {"a\n\rb", "a\n\rb"},
      {"z=1;\r\n\x1a tail\r\n", "z=1;\n"},
      {"\r\x1a\n", "\r"},
      {"\x1a", ""},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  const TempLibrary library;
  for (const Case& c : cases) {
    EXPECT_EQ(fromTextMode(c.bytes), c.text);
    library.write("f.txt", c.bytes);
    IncludeBudget includes;
    EXPECT_EQ(handleDirective("include f.txt", includes), ";\r\n" + c.text + "\r\n;");
  }
}

TEST(Include, OnlyNamesThatStayInsideTheLibraryDirectory) {
  const std::pair<std::string, bool> names[] = {
      {"lib.txt", true},
      {"sub\\lib.txt", true},
      {"sub/deeper/lib.txt", true},
      {"..lib.txt", true},
      {"lib..txt", true},
      {"a..\\b", true},
      {"...", true},
      {"lib.txt // shared", true},
      {"", true},
      {"\\lib.txt", false},
      {"/etc/passwd", false},
      {"\\\\server\\share\\x", false},
      {"C:\\x.txt", false},
      {"C:x.txt", false},
      {"lib.txt:stream", false},
      {"..", false},
      {"..\\x.txt", false},
      {"../x.txt", false},
      {"sub\\..\\..\\x.txt", false},
      {"sub/..", false},
      {"sub\\../x", false},
      {std::string("lib.txt\0.bak", 12), false},
      {"CON", false},
      {"nul.txt", false},
      {"sub\\Com1", false},
      {"lpt9.log", false},
      {"aux .txt", false},
      {"conout$", false},
      {"console.txt", true},
      {"com10", true},
      {"com0", true},
      {"lib\\nul2.txt", true},
  };
  for (const auto& [name, safe] : names) EXPECT_EQ(isSafeIncludeName(name), safe) << name;

  // A file that exists outside the library directory is not read.
  const TempLibrary library;
  TempLibrary::writeAt(library.outside() / "secret.txt", "secret");
  library.write("sub/lib.txt", "s=1;");
  library.write("lib.txt", "inside");
  EXPECT_EQ(scanned("#include ..\\secret.txt\r\n#include sub/../../secret.txt\r\nx;"), "x;");
  const std::string absolute = "#include " + (library.outside() / "secret.txt").string() + "\r\nx;";
  EXPECT_EQ(scanned(absolute), "x;");
  EXPECT_EQ(scanned(std::string("#include lib.txt\0x\r\ny;", 22)), "y;");
}

TEST(Include, AtMostSixtyFourFilesPerTranslation) {
  const TempLibrary library;
  library.write("self.txt", "s=s+1;\r\n#include self.txt");
  library.write("loop_a.txt", "la=1;\r\n#include loop_b.txt");
  library.write("loop_b.txt", "lb=2;\r\n#include loop_a.txt");
  library.write("lib.txt", "c=3;");

  const std::string self = scanned("#include self.txt\r\nend;");
  EXPECT_EQ(occurrences(self, "s=s+1;"), 64u);
  EXPECT_TRUE(self.ends_with(";end;"));

  const std::string loop = scanned("#include loop_a.txt");
  EXPECT_EQ(occurrences(loop, "la=1;"), 32u);
  EXPECT_EQ(occurrences(loop, "lb=2;"), 32u);

  // The bound counts files, not levels: three self-including lines share it.
  EXPECT_EQ(occurrences(scanned("#include self.txt\r\n#include self.txt\r\n#include self.txt"),
                        "s=s+1;"),
            64u);

  // Once the budget is spent, further lines vanish as if the file were missing.
  const std::string spent = scanned("#include self.txt\r\n#include lib.txt\r\nend;");
  EXPECT_EQ(occurrences(spent, "c=3;"), 0u);

  // Each translation has a budget of its own.
  translateCode("#include self.txt", TranslationMode::Exec, false);
  EXPECT_EQ(occurrences(translateCode("#include lib.txt", TranslationMode::Exec, false), "c=3"),
            1u);
}

TEST(Include, CommentsAndDirectivesInAFileRunToTheCodesNextLineEnd) {
  const TempLibrary library;
  library.write("defs.txt", "#define A 1\r\n#define B 2\r\n");
  library.write("repl.txt", "//$nimbrell_replacement=a->b\r\nx=a;\r\n");
  library.write("comment.txt", "k=7;\r\n// last line");

  clearRules();
  EXPECT_EQ(scanned("#include defs.txt\r\nx;"), ";\r\n;x;");
  EXPECT_EQ(rulesInTable(), (std::vector<RuleValues>{{"A", "1\n#define B 2\n", K::IgnoreCase}}));

  EXPECT_EQ(scanned("#include repl.txt\r\ny;"), ";\r\n;y;");
  EXPECT_EQ(rulesInTable(), (std::vector<RuleValues>{{"a", "b\nx=a;\n", K::IgnoreCase}}));

  EXPECT_EQ(scanned("#include comment.txt\r\nz;"), ";\r\nk=7;\n;z;");
}

}  // namespace
}  // namespace quorvane
