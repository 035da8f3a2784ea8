/*
 * Checks what a directive line does to the code around it: a define leaves a rule and no text,
 * while an include is replaced by the text of a library file. Some tests pass the text after the #
 * straight to handleDirective with a fresh context, others scan or translate whole code, which
 * also shows how line ends and nested includes join up. Files come from a temporary library made
 * in each test that needs one, and links or paths leading out of it must bring nothing in. Limits
 * on the number and size of files are tested at their exact edges.
 */
#include "preprocess/directives.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "preprocess/include_name.h"
#include "preprocess/text_mode.h"
#include "scan_results.h"
#include "testing/includes/temp_library.h"
#include "translate/pipeline/pipeline.h"

namespace quorvane {
namespace {

using testing::PreprocessingFor;
using testing::rulesIn;
using testing::RuleValues;
using testing::TempLibrary;
using K = RuleKind;

std::string scanned(std::string text, TempLibrary& library) {
  return testing::scan(std::move(text), library.includes()).text;
}

// The search resumes one character after each match begins, so overlapping matches count: "aa"
// occurs twice in "aaa".
std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Define, AddsARuleAndLeavesNothing) {
  struct Case {
    std::string directive;
    std::vector<RuleValues> rules;
  };
  // The name runs from the single space after "define" to the next space, and the rest is the
  // value, untrimmed. So "define f(a, b) a+b" splits inside the parentheses into "f(a," and "b)
  // a+b", and a doubled space gives an empty name. Without a second space there is no rule, but
  // "define K " has one and defines K as empty. The rows whose name holds a parenthesis become
  // CStyle.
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
    // Made anew for each case, so that rules added by an earlier row cannot show up in this one.
    PreprocessingFor preprocessing;
    EXPECT_EQ(handleDirective(c.directive, preprocessing.context), "") << c.directive;
    EXPECT_EQ(rulesIn(preprocessing.rules), c.rules) << c.directive;
  }
}

TEST(Include, PutsTheFileBetweenStatementEnds) {
  TempLibrary library;
  library.write("lib.txt", "c=3;\r\nd=4;\r\n");
  library.write("empty.txt", "");
  library.write("sub/lib.txt", "s=1;");
  // The leading space in this file name lets the doubled-space case below find a file, which
  // proves that the name is used untrimmed.
  library.write(" lib.txt", "spaced");
  struct Case {
    std::string directive;
    std::string expected;
  };
  // An empty file still leaves both statement ends, whereas a file that is not found leaves
  // nothing at all. Everything after the first space is the name, so a trailing comment makes it a
  // different, missing file.
  const Case cases[] = {
      {"include lib.txt", ";\r\nc=3;\nd=4;\n\r\n;"},
      {"include missing.txt", ""},
      {"include empty.txt", ";\r\n\r\n;"},
      {"include sub\\lib.txt", ";\r\ns=1;\r\n;"},
      {"include sub/lib.txt", ";\r\ns=1;\r\n;"},
      {"include sub", ""},                       // a directory is no file
      {"include  lib.txt", ";\r\nspaced\r\n;"},  // the name is not trimmed
      {"include lib.txt // shared", ""},
      {"include", ""},
      {"include ", ""},
      {"INCLUDE lib.txt", ""},
      {"include\tlib.txt", ""},
  };
  for (const Case& c : cases) {
    PreprocessingFor preprocessing(library.includes());
    EXPECT_EQ(handleDirective(c.directive, preprocessing.context), c.expected) << c.directive;
  }
  // The directive's own line end goes with it: "b=2;" follows the closing semicolon directly.
  EXPECT_EQ(scanned("a=1;\r\n#include lib.txt\r\nb=2;", library),
            "a=1;\r\n;\r\nc=3;\nd=4;\n\r\n;b=2;");
}

TEST(Include, ReadsFilesInTextModeTheSameOnEveryBuild) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // A carriage return is dropped only when a line feed comes right after it, so "\r\r\n" keeps
  // one. Byte 0x1A ends the text, and a carriage return just before it stays because no line feed
  // follows.
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\rb\r"},
      {"a\r\r\nb", "a\r\nb"},
      {"a\n\rb", "a\n\rb"},
      {"z=1;\r\n\x1a tail\r\n", "z=1;\n"},
      {"\r\x1a\n", "\r"},
      {"\x1a", ""},
      // The host takes zero-terminated text: a zero byte ends the file.
      {std::string("a\0b", 3), "a"},
      {std::string("x=1;\0\x1a", 6), "x=1;"},
  };
  TempLibrary library;
  for (const Case& c : cases) {
    EXPECT_EQ(fromTextMode(c.bytes), c.text);
    // Each round overwrites the same file, so a lookup that kept the bytes of an earlier read
    // would fail here.
    library.write("f.txt", c.bytes);
    PreprocessingFor preprocessing(library.includes());
    EXPECT_EQ(handleDirective("include f.txt", preprocessing.context), ";\r\n" + c.text + "\r\n;");
  }
}

TEST(Include, OnlyNamesThatStayInsideTheLibraryDirectory) {
  // Two dots matter only as a whole component: "a..\\b" passes, "sub/.." does not. Device names
  // are refused in any component, whatever their case or extension, including COM and LPT with the
  // superscript digits at 0xB9, 0xB2 and 0xB3. An empty name passes this check; it merely finds no
  // file. The explicit length of 12 keeps the bytes after the embedded zero.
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
      {"COM\xB9", false},
      {"com\xB2.txt", false},
      {"sub\\Lpt\xB3", false},
      {"com\xB4", true},
      {"aux .txt", false},
      {"conout$", false},
      {"console.txt", true},
      {"com10", true},
      {"com0", true},
      {"lib\\nul2.txt", true},
  };
  for (const auto& [name, safe] : names) EXPECT_EQ(isSafeIncludeName(name), safe) << name;

  // A file that exists outside the library directory is not read.
  TempLibrary library;
  TempLibrary::writeAt(library.outside() / "secret.txt", "secret");
  library.write("sub/lib.txt", "s=1;");
  library.write("lib.txt", "inside");
  EXPECT_EQ(scanned("#include ..\\secret.txt\r\n#include sub/../../secret.txt\r\nx;", library),
            "x;");
  const std::string absolute = "#include " + (library.outside() / "secret.txt").string() + "\r\nx;";
  EXPECT_EQ(scanned(absolute, library), "x;");
  // The 22 bytes include the embedded zero. Since lib.txt exists, a name cut short at the zero
  // would bring "inside" into the result.
  EXPECT_EQ(scanned(std::string("#include lib.txt\0x\r\ny;", 22), library), "y;");
}

TEST(Include, AtMostSixtyFourFilesPerTranslation) {
  TempLibrary library;
  library.write("self.txt", "s=s+1;\r\n#include self.txt");
  library.write("loop_a.txt", "la=1;\r\n#include loop_b.txt");
  library.write("loop_b.txt", "lb=2;\r\n#include loop_a.txt");
  library.write("lib.txt", "c=3;");

  // Each included text is scanned again, and its last line is another include, ended by the line
  // end placed after the file. The 65th include vanishes, leaving the 64 closing semicolons in
  // front of "end;".
  const std::string self = scanned("#include self.txt\r\nend;", library);
  EXPECT_EQ(occurrences(self, "s=s+1;"), 64u);
  EXPECT_TRUE(self.ends_with(";end;"));

  // The two files take turns drawing on the one count of 64, hence 32 each.
  const std::string loop = scanned("#include loop_a.txt", library);
  EXPECT_EQ(occurrences(loop, "la=1;"), 32u);
  EXPECT_EQ(occurrences(loop, "lb=2;"), 32u);

  // The bound counts files, not levels: three self-including lines share it.
  EXPECT_EQ(
      occurrences(scanned("#include self.txt\r\n#include self.txt\r\n#include self.txt", library),
                  "s=s+1;"),
      64u);

  // Once the budget is spent, further lines vanish as if the file were missing.
  const std::string spent = scanned("#include self.txt\r\n#include lib.txt\r\nend;", library);
  EXPECT_EQ(occurrences(spent, "c=3;"), 0u);

  // Each translation has a budget of its own.
  const std::vector<std::string> globalCode(1);
  TranslationRequest request;
  request.globalCode = globalCode;
  request.includes = &library.includes();
  request.code = "#include self.txt";
  // The result is dropped: this call only uses up its 64 files. The next one reuses the request
  // and the library, so a count carried over would make lib.txt vanish.
  translateCode(request);
  request.code = "#include lib.txt";
  EXPECT_EQ(occurrences(translateCode(request).text, "c=3"), 1u);
}

TEST(Include, CommentsAndDirectivesInAFileRunToTheCodesNextLineEnd) {
  TempLibrary library;
  library.write("defs.txt", "#define A 1\r\n#define B 2\r\n");
  library.write("repl.txt", "//$nimbrell_replacement=a->b\r\nx=a;\r\n");
  library.write("comment.txt", "k=7;\r\n// last line");

  // Text mode leaves bare line feeds in the file, and these do not end a directive. The first
  // define therefore runs on to the "\r\n" placed after the file and takes the second define into
  // its value.
  const testing::ScanResult defs = testing::scan("#include defs.txt\r\nx;", library.includes());
  EXPECT_EQ(defs.text, ";\r\n;x;");
  EXPECT_EQ(defs.rules, (std::vector<RuleValues>{{"A", "1\n#define B 2\n", K::IgnoreCase}}));

  const testing::ScanResult repl = testing::scan("#include repl.txt\r\ny;", library.includes());
  EXPECT_EQ(repl.text, ";\r\n;y;");
  EXPECT_EQ(repl.rules, (std::vector<RuleValues>{{"a", "b\nx=a;\n", K::IgnoreCase}}));

  // The "\r\n" placed after the file ends its last comment. Without it the comment would swallow
  // the closing semicolon and "z;", as the include's own line end is already gone.
  EXPECT_EQ(scanned("#include comment.txt\r\nz;", library), ";\r\nk=7;\n;z;");
}

TEST(Include, ReadsOnlyRegularFilesInsideTheDirectoryAndNoMoreThanTheBound) {
  using Status = IncludeLookup::Status;
  TempLibrary library;
  library.write("lib.txt", "c=3;");
  library.write("sub/inner.txt", "i=1;");
  library.write("big.txt", std::string(100, 'x'));
  TempLibrary::writeAt(library.outside() / "secret.txt", "secret");
  namespace fs = std::filesystem;
  fs::create_symlink("../secret.txt", library.path() / "up.txt");
  fs::create_symlink("/etc/hostname", library.path() / "host.txt");
  fs::create_symlink("/dev/zero", library.path() / "zero.txt");
  fs::create_symlink("sub/inner.txt", library.path() / "inside.txt");
  fs::create_symlink("..", library.path() / "parent");
  // Asserted because without the pipe its case would report a missing file and test nothing about
  // file types.
  ASSERT_EQ(::mkfifo((library.path() / "pipe.txt").c_str(), 0600), 0);

  struct Case {
    std::string name;
    Status status;
  };
  const Case cases[] = {
      {"lib.txt", Status::Found},
      {"sub\\inner.txt", Status::Found},
      {"inside.txt", Status::Found},  // a link that stays inside
      {"up.txt", Status::Refused},    // links that lead out
      {"host.txt", Status::Refused},
      {"zero.txt", Status::Refused},
      {"parent/secret.txt", Status::Refused},
      {"pipe.txt", Status::NotAFile},  // never opened, so nothing blocks
      {"sub", Status::NotAFile},
      {"missing.txt", Status::Missing},
      {"sub/missing/x.txt", Status::Missing},
      {"big.txt", Status::TooLarge},
  };
  WorkBudget budget{TranslationBounds{}};
  for (const Case& c : cases) {
    // The limit of 99 is one byte below the size of big.txt; the same file is read whole below
    // with a limit of 100, so the bound is inclusive.
    const IncludeLookup lookup = library.includes().read(c.name, 99, budget);
    EXPECT_EQ(lookup.status, c.status) << c.name;
    EXPECT_EQ(lookup.bytes.empty(), c.status != Status::Found) << c.name;
  }
  EXPECT_EQ(library.includes().read("big.txt", 100, budget).bytes.size(), 100u);

  // Through the translation: every refused file's line simply vanishes.
  EXPECT_EQ(scanned("#include up.txt\r\n#include pipe.txt\r\n#include zero.txt\r\nx;", library),
            "x;");
}

TEST(Include, AFileLargerThanTheBoundIsNotRead) {
  TempLibrary library;
  library.write("big.txt", std::string(TranslationBounds{}.includeFileBytes + 1, 'x'));
  library.write("fits.txt", std::string(TranslationBounds{}.includeFileBytes, 'y'));
  EXPECT_EQ(scanned("#include big.txt\r\nx;", library), "x;");
  // The 8 extra bytes are ";\r\n" before the file, "\r\n;" after it and the "x;" that follows.
  EXPECT_EQ(scanned("#include fits.txt\r\nx;", library).size(),
            TranslationBounds{}.includeFileBytes + 8);
}

}  // namespace
}  // namespace quorvane
