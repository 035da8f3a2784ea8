// Diagnostics: each points at the place its text came from, clean code draws
// none, and the text the host receives is the same with them or without.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/diagnostic_sink.h"
#include "posix/directory_include_source.h"
#include "testing/includes/temp_library.h"
#include "testing/shapes/shapes.h"
#include "testing/side_work/thread_side_work.h"
#include "translate/statements/checked_positions.h"
#include "translation.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// "name@file:line:col", or with "!" for an error.
std::string summary(const Diagnostic& d) {
  return std::string(d.name()) + (d.severity == Diagnostic::Severity::Error ? "!" : "") + "@" +
         d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column);
}

struct Checked {
  std::vector<std::string> summaries;
  std::vector<Diagnostic> diagnostics;
};

Checked check(const std::string& code, std::vector<std::string> globals = {""},
              IncludeSource* includes = nullptr, SideWork* sideWork = nullptr) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < globals.size(); ++i) names.push_back("g" + std::to_string(i + 1));
  TranslationRequest request;
  request.code = code;
  request.globalCode = globals;
  request.includes = includes;
  request.diagnose = true;
  request.codeName = "code";
  request.globalCodeNames = names;
  request.sideWork = sideWork;
  Checked checked;
  checked.diagnostics = translateCode(request).diagnostics;
  for (const Diagnostic& d : checked.diagnostics) checked.summaries.push_back(summary(d));
  return checked;
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A file as the host's edit boxes hand it over: every LF after a CR.
std::string asTyped(const fs::path& path) {
  std::string text;
  for (char byte : readBytes(path)) {
    if (byte == '\n' && (text.empty() || text.back() != '\r')) text.push_back('\r');
    text.push_back(byte);
  }
  return text;
}

using List = std::vector<std::string>;

struct Case {
  std::string code;
  List expected;
};

const std::vector<Case>& mistakes() {
  static const std::vector<Case> cases = {
      // Parentheses: errors, since the host rejects the marker they become.
      {"x = (1", {"unbalanced-parentheses!@code:1:5"}},
      {"a = b)", {"unbalanced-parentheses!@code:1:6"}},
      {"y = 1;\r\n))((",
       {"unbalanced-parentheses!@code:2:1", "unbalanced-parentheses!@code:2:2",
        "unbalanced-parentheses!@code:2:3", "unbalanced-parentheses!@code:2:4"}},
      {"z = megabuf[1", {"unbalanced-parentheses!@code:1:12"}},
      {std::string(257, '(') + "x" + std::string(257, ')'), {"nesting-too-deep!@code:1:257"}},
      // Past the bound the text is the NESTING error alone: nothing in it
      // is checked, and its brackets still pair or not.
      {std::string(300, '(') + "a==b;c,d[1" + std::string(300, ')'),
       {"nesting-too-deep!@code:1:257"}},
      {"x = min(" + std::string(400, '(') + "sin[1,2]" + std::string(400, ')') + ", 3)",
       {"nesting-too-deep!@code:1:264"}},
      {std::string(300, '(') + "x" + std::string(299, ')'),
       {"unbalanced-parentheses!@code:1:1", "nesting-too-deep!@code:1:257"}},
      // Operators the translator reads as "=".
      {"a == 1;\r\nb += 2;\r\n= 3;\r\nc + = 4;\r\nd != e",
       {"operator-assignment@code:1:3", "operator-assignment@code:2:3",
        "operator-assignment@code:3:1", "operator-assignment@code:4:5",
        "operator-assignment@code:5:3"}},
      // A missing ";", also where a line comment joined the lines.
      {"x = 1\r\ny = 2;\r\nf(1)\r\ng(2);\r\nz = 3 // three\r\nw = 4;\r\nloop(2, i = 1\r\n j = 2)",
       {"missing-semicolon@code:2:1", "missing-semicolon@code:4:1", "missing-semicolon@code:6:1",
        "missing-semicolon@code:8:2"}},
      {"x=1; /* open\r\ny=2;", {"unterminated-comment@code:1:6"}},
      {"#define K 3\r\n// and a comment", {"empty-translation@code:1:1"}},
      {"#define K \r\nK;", {"empty-translation@code:1:1"}},
      {"// commented out\r\n/* x = 1; */\r\n", {}},
      {"#defien K 3\r\n#if 1\r\n# define L 2\r\nx=1;",
       {"unknown-directive@code:1:1", "unknown-directive@code:2:1", "unknown-directive@code:3:1"}},
      {"//$nimbrel_mode=plus\r\n//$nimbrell_mode=Plus\r\n//$nimbrell_mode = plus\r\n"
       "// $nimbrell_mode=plus\r\n//$nimbrell_replacement=pi\r\nx=1; //$notrans",
       {"comment-code@code:1:1", "comment-code@code:2:1", "comment-code@code:3:1",
        "comment-code@code:4:1", "comment-code@code:5:1", "misplaced-notrans@code:6:6"}},
      {"#define f(a,b) a+b\r\n#define g(a, b) a*b\r\nx = f(1);\r\ny = f(1,2,3);",
       {"macro-parameters@code:2:1", "macro-arguments@code:3:5", "macro-arguments@code:4:5"}},
      // Text a macro made points at the call, text it was given at itself.
      {"#define eq(a,b) a==b\r\n#define id(v) v\r\nx = eq(1,2);\r\ny = id(b == 1);",
       {"operator-assignment@code:3:5", "operator-assignment@code:4:10"}},
      // Habits from C-like languages, each at the author's line.
      {"#define N 64 // the size\r\nx = N * 2;", {"define-comment@code:1:14"}},
      {"#define N 64 /* the size */\r\nx = N * 2;", {"define-comment@code:1:14"}},
      {"#define N 64;\r\nx = N * 2;\r\ny = N;\r\nz = f(N);", {"define-semicolon@code:1:1"}},
      {"#define N 64\r\n#define M N*2\r\nx = M;", {"define-order@code:2:11"}},
      {"#define sq(a) ((a)*(a))\r\n#define len(x,y) sqrt(sq(x)+sq(y))\r\nz = len(a,b);",
       {"define-order@code:2:23"}},
      {"x = 1, y = 2;", {"comma-statement@code:1:6"}},
      {"loop(3, a=a+1, b=b*2);", {"builtin-arguments@code:1:1"}},
      {"if(b; c=1, d=2);\r\nif(b, c=1; d=2);\r\nx = sin(1, 2) + rand() + megabuf[1,2];",
       {"builtin-arguments@code:1:1", "builtin-arguments@code:2:1", "builtin-arguments@code:3:5",
        "builtin-arguments@code:3:17", "builtin-arguments@code:3:26"}},
      {"#define clamp(v,lo,hi) min(max(v,lo),hi)\r\nx = CLAMP(b,0,1);", {"macro-case@code:2:5"}},
      {"#define sq(v) ((v)*(v))\r\nx = mysq(3);", {"define-partial-match@code:1:1"}},
      {"//$nimbrell_replacement=PI->3.14159\r\nspin = 1;", {"define-partial-match@code:1:1"}},
      {"#define N\t64\r\n#define  K 3\r\nx = N + K;",
       {"define-spacing@code:1:1", "define-spacing@code:2:1"}},
      {"//$nimbrell_replacement_casesens=PI ->3.14\r\n"
       "//$nimbrell_replacement_casesens=TAU->6.28\r\nx = PI + TAU;",
       {"replacement-arrow@code:2:1", "define-partial-match@code:2:1"}},
      {std::string("x = 1;\0y = 2;", 13), {"zero-byte@code:1:7"}},
      {"x = caf\xC3\xA9;\r\n\xEF\xBB\xBFy = 1;", {"non-ascii@code:1:8", "non-ascii@code:2:1"}},
      {"x = megabuf[i;", {"unbalanced-parentheses!@code:1:12"}},
  };
  return cases;
}

TEST(Diagnostics, EachMistakeAtItsOwnPlace) {
  for (const Case& c : mistakes()) EXPECT_EQ(check(c.code).summaries, c.expected) << c.code;
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The checks run beside the statement translator when a thread is lent, and
// find the same; a translation that fails while they run waits for them.
TEST(Diagnostics, OnASecondThreadTheSame) {
  testing::ThreadSideWork side;
  for (const Case& c : mistakes()) {
    const Checked beside = check(c.code, {""}, nullptr, &side);
    EXPECT_EQ(beside.summaries, c.expected) << c.code;
    const Checked alone = check(c.code);
    ASSERT_EQ(beside.diagnostics.size(), alone.diagnostics.size());
    for (std::size_t i = 0; i < alone.diagnostics.size(); ++i) {
      EXPECT_EQ(beside.diagnostics[i].message, alone.diagnostics[i].message);
    }
  }
  EXPECT_EQ(side.started, static_cast<int>(mistakes().size()));

  // Plus mode writes far more than it reads: the statement translator
  // passes the text bound while the checks read on.
  const std::string deep = "//$nimbrell_mode=plus\r\n" + std::string(200, '(') +
                           repeated("a=1;", 1000) + "b=2" + std::string(200, ')');
  TranslationRequest request;
  const std::vector<std::string> globals = {""};
  request.code = deep;
  request.globalCode = globals;
  request.diagnose = true;
  request.bounds.textSize = 1 << 15;
  request.sideWork = &side;
  const TranslationResult failed = translateCode(request);
  EXPECT_FALSE(failed.completed);
  ASSERT_EQ(failed.diagnostics.size(), 1u);
  EXPECT_EQ(failed.diagnostics[0].id, DiagnosticId::TranslationFailed);
}

TEST(Diagnostics, MessagesSayWhatHappensAndHowToMendIt) {
  const Checked define = check("#define N 64\r\nx = sin(N) + n + N;");
  ASSERT_EQ(define.summaries, List{"define-partial-match@code:1:1"});
  EXPECT_NE(define.diagnostics[0].message.find("'sin' at 2:7, 'n' at 2:14"), std::string::npos)
      << define.diagnostics[0].message;
  EXPECT_FALSE(define.diagnostics[0].hint.empty());

  std::string many = "#define N 1\r\n";
  for (int i = 0; i < 10; ++i) many += "n;";
  const Checked manyPlaces = check(many);
  ASSERT_EQ(manyPlaces.diagnostics.size(), 1u);
  EXPECT_NE(manyPlaces.diagnostics[0].message.find("and 7 more"), std::string::npos);

  // A mistake a macro made names the macro at its definition.
  const Checked half = check("#define half(v) ((v)*0.5\r\nx = half(3);");
  ASSERT_EQ(half.summaries, List{"unbalanced-parentheses!@code:2:5"});
  ASSERT_EQ(half.diagnostics[0].related.size(), 1u);
  EXPECT_EQ(half.diagnostics[0].related[0].message,
            "in the expansion of macro 'half', defined at 1:9");
  EXPECT_EQ(half.diagnostics[0].related[0].line, 1);
  EXPECT_EQ(half.diagnostics[0].related[0].column, 9);

  // An unclosed "[" makes no BRACKETS marker: it reaches the host as "(".
  const Checked bracket = check("x = megabuf[i;");
  EXPECT_EQ(bracket.diagnostics[0].message.find("BRACKETS"), std::string::npos);
  EXPECT_EQ(testing::translated("x = megabuf[i;"), "x = megabuf(i;\r\n");

  // Where defining them the other way round works, the hint says so, and it
  // does work.
  const std::string usedFirst = "#define N 64\r\n#define M N*2\r\nx = M;";
  EXPECT_NE(check(usedFirst).diagnostics[0].hint.find("put #define N after #define M"),
            std::string::npos);
  EXPECT_EQ(testing::translated("#define M N*2\r\n#define N 64\r\nx = M;"), "x = 64*2;\r\n");
  EXPECT_EQ(testing::translated("#define len(x,y) sqrt(sq(x)+sq(y))\r\n#define sq(a) ((a)*(a))\r\n"
                                "z = len(a,b);"),
            "z = sqrt(((a)*(a))+((b)*(b)));\r\n");
  // Not where the earlier one's own text needs one defined in between.
  EXPECT_NE(check("#define N K\r\n#define K 3\r\n#define M N*2\r\nx = M;")
                .diagnostics[0]
                .hint.find("write the text of N into"),
            std::string::npos);

  const Checked unknown = check("#defien K 3\r\n//$nimbrel_mode=plus\r\nx=1;");
  EXPECT_NE(unknown.diagnostics[0].hint.find("#define"), std::string::npos);
  EXPECT_NE(unknown.diagnostics[1].hint.find("nimbrell_mode"), std::string::npos);
}

TEST(Diagnostics, IncludedFilesAndGlobalCode) {
  testing::TempLibrary library;
  library.write("lib.txt", "y = (1;");
  library.write("comment.txt", "a=1; // note\nb=2;\n");
  library.write("nested.txt", "#include lib.txt\nc=3;");
  library.write("self.txt", "s=1;\n#include self.txt");
  const Checked included = check(
      "#include lib.txt\r\n#include missing.txt\r\n#include \"lib.txt\"\r\n#include ..\\x.txt\r\n"
      "#include comment.txt\r\n#include nested.txt\r\nx=1;",
      {""}, &library.includes());
  const std::string lib = (library.path() / "lib.txt").string();
  const std::string comment = (library.path() / "comment.txt").string();
  const std::string nested = (library.path() / "nested.txt").string();
  EXPECT_EQ(
      included.summaries,
      (List{"include-not-found@code:2:1", "include-not-found@code:3:1", "include-refused@code:4:1",
            "unbalanced-parentheses!@" + lib + ":1:5", "include-line-end@" + comment + ":1:6",
            "include-line-end@" + nested + ":1:1", "include-not-found@" + nested + ":1:1"}));
  EXPECT_NE(included.diagnostics[0].message.find((library.path() / "missing.txt").string()),
            std::string::npos)
      << "says where it looked";

  const Checked self = check("#include self.txt\r\nx=1;", {""}, &library.includes());
  ASSERT_FALSE(self.summaries.empty());
  EXPECT_EQ(self.summaries.back().substr(0, 14), "include-limit@");

  // A directive on a global code's last line takes the ";" after it.
  EXPECT_EQ(check("x=K;", {"#define K 3"}).summaries, List{"global-last-line@g1:1:1"});
  EXPECT_EQ(check("x=K;", {"#define K 3\r\n"}).summaries, List{});
}

// The checks find the bytes they act on sixteen at a time where they can:
// the same bytes as one at a time, and the same diagnostics wherever a
// mistake lies against those chunks.
TEST(Diagnostics, ChunkedScanFindsWhatAByteByByteScanFinds) {
  std::mt19937 random(1207);
  const std::string alphabet = "()[]=;, \t\r\na_Z9.+\x80\xE1\xFF`{@";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 50; ++round) {
    std::string text(100 + static_cast<std::size_t>(round), ' ');
    for (char& byte : text) byte = alphabet[pick(random)];
    for (std::size_t from = 0; from < text.size(); ++from) {
      ASSERT_EQ(CheckedPositions::bitsOf(text, from), CheckedPositions::bitsByByte(text, from))
          << "from " << from << " in " << text;
    }
  }
  for (int shift = 0; shift < 40; ++shift) {
    const std::string pad(static_cast<std::size_t>(shift), ' ');
    EXPECT_EQ(check("x=1;" + pad + "\r\ny == 1;\r\nz = 2\r\n" + pad + "w = (3;").summaries,
              (List{"operator-assignment@code:2:3",
                    "missing-semicolon@code:4:" + std::to_string(shift + 1),
                    "unbalanced-parentheses!@code:4:" + std::to_string(shift + 5)}))
        << shift;
  }
}

// Hostile code: the diagnostics stay as bounded as the translation.
TEST(Diagnostics, WithinTheBounds) {
  const auto diagnose = [](const std::string& code, std::size_t textSize) {
    const std::vector<std::string> globals = {""};
    TranslationRequest request;
    request.code = code;
    request.globalCode = globals;
    request.diagnose = true;
    request.codeName = "code";
    request.bounds.textSize = textSize;
    return translateCode(request);
  };
  // Every #define doubles the text and names its partial matches, until
  // the translation fails: then the failure is all there is to say.
  std::string doubling;
  for (int i = 0; i < 20; ++i) doubling += "#define Q QQ\r\n";
  doubling += "x = Q; y == 1;";
  const TranslationResult failed = diagnose(doubling, 1 << 16);
  ASSERT_FALSE(failed.completed);
  ASSERT_EQ(failed.diagnostics.size(), 1u);
  EXPECT_EQ(summary(failed.diagnostics[0]), "translation-failed!@code:1:1");

  // Past the places a translation of this size may keep, the words are
  // named without them and later places are the code's start.
  std::string manyHits = "#define N 1\r\n";
  for (int i = 0; i < 2000; ++i) manyHits += "N;";
  manyHits += "\r\nxN = 1;\r\ny == 1;";
  const TranslationResult unplaced = diagnose(manyHits, 1 << 16);
  ASSERT_TRUE(unplaced.completed);
  std::vector<std::string> summaries;
  for (const Diagnostic& d : unplaced.diagnostics) summaries.push_back(summary(d));
  EXPECT_EQ(summaries, (List{"define-partial-match@code:1:1", "operator-assignment@code:1:1"}));
  EXPECT_TRUE(unplaced.diagnostics[0].message.ends_with("other case: 'xN'"))
      << unplaced.diagnostics[0].message;
  // With room for them, the same places are followed.
  const TranslationResult placed = diagnose(manyHits, 1 << 20);
  EXPECT_TRUE(placed.diagnostics[0].message.ends_with("other case: 'xN' at 3:2"))
      << placed.diagnostics[0].message;
  EXPECT_EQ(placed.diagnostics.back().line, 4);
}

// The README's table of diagnostics is the table the tool knows, row by row.
TEST(Diagnostics, TheReadmeListsEveryKind) {
  std::istringstream readme(readBytes(fs::path(QUORVANE_SOURCE_DIR) / "README.md"));
  List rows;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == "| name | what it reports |") inTable = true;
    if (inTable && line.starts_with("| `")) rows.push_back(line);
    if (inTable && line.empty()) break;
  }
  List expected;
  for (const DiagnosticKind& kind : diagnosticKinds) {
    std::string about(kind.about);
    expected.push_back("| `" + std::string(kind.name) + "` | " + about + " |");
  }
  EXPECT_EQ(rows, expected);
}

// However many a text draws, a few of each kind are kept and the rest
// counted; the text is the one without diagnostics.
TEST(Diagnostics, KeptUpToTheirBoundsAndTheRestCounted) {
  std::string code;
  for (int i = 0; i < 3; ++i) code += "#define f(a,b) x\r\n";
  for (int i = 0; i < 10; ++i) code += "f();y==1;";
  const std::vector<std::string> globals = {""};
  TranslationRequest request;
  request.code = code;
  request.globalCode = globals;
  request.codeName = "code";
  request.bounds.diagnosticsPerKind = 4;
  request.bounds.diagnostics = 6;
  const std::string without = translateCode(request).text;
  request.diagnose = true;
  const TranslationResult result = translateCode(request);
  EXPECT_EQ(result.text, without);
  List summaries;
  for (const Diagnostic& d : result.diagnostics) {
    summaries.push_back(summary(d) +
                        (d.severity == Diagnostic::Severity::Note ? " " + d.message : ""));
  }
  // The rules report 30 calls left as they are, then the checks 10 "==":
  // four of the first kind are kept, and two of the second before the
  // bound in all.
  EXPECT_EQ(summaries, (List{"macro-arguments@code:4:1", "operator-assignment@code:4:6",
                             "macro-arguments@code:4:10", "operator-assignment@code:4:15",
                             "macro-arguments@code:4:19", "macro-arguments@code:4:28",
                             "operator-assignment@code:4:15 8 more like this, not shown",
                             "macro-arguments@code:4:28 26 more like this, not shown"}));
}

// Code quoted in a message can neither end its line nor reach a terminal.
TEST(Diagnostics, QuotedCodeHoldsNoControlBytes) {
  testing::TempLibrary library;
  library.write("lib.txt", "x = nN\x1b[2J;\n#define N\x1b[2J 1");
  const Checked checked = check(
      "//$nimbrell_mode=\x1b]0;title\x07\r\n#include no\rsuch\nfile\r\n#include lib.txt\r\n"
      "//$" +
          std::string(600, 'k') + "=1\r\nx=1;",
      {""}, &library.includes());
  ASSERT_EQ(checked.summaries.size(), 4u);
  for (const Diagnostic& d : checked.diagnostics) {
    for (const std::string* text : {&d.message, &d.hint, &d.file}) {
      EXPECT_EQ(text->find_first_of(std::string("\x00\x07\x0a\x0d\x1b\x7f", 6)), std::string::npos)
          << *text;
      EXPECT_LE(text->size(), DiagnosticSink::textBound);
    }
  }
  EXPECT_NE(checked.diagnostics[0].message.find("'\\x1b]0;title\\x07'"), std::string::npos)
      << checked.diagnostics[0].message;
  EXPECT_NE(checked.diagnostics[1].message.find("'no\\rsuch\\nfile'"), std::string::npos)
      << checked.diagnostics[1].message;
  EXPECT_NE(checked.diagnostics[2].message.find("'kkk"), std::string::npos);
  EXPECT_NE(checked.diagnostics[2].message.find("...'"), std::string::npos);
  EXPECT_NE(checked.diagnostics[3].message.find("'nN\\x1b[2J'"), std::string::npos)
      << checked.diagnostics[3].message;
}

TEST(Diagnostics, CleanCodeDrawsNone) {
  const fs::path clean = fs::path(QUORVANE_TEST_DATA) / "clean";
  DirectoryIncludeSource cleanLibrary(clean.string());
  for (const auto& entry : fs::directory_iterator(clean)) {
    if (entry.path().filename() == "lib.txt") continue;
    EXPECT_EQ(check(asTyped(entry.path()), {""}, &cleanLibrary).summaries, List{}) << entry.path();
  }
  DirectoryIncludeSource examples(shapes::corpusLibraryDirectory());
  for (const auto& entry : fs::directory_iterator(shapes::corpusLibraryDirectory())) {
    if (entry.path().extension() != ".txt") continue;  // the folder's README
    EXPECT_EQ(check(asTyped(entry.path()), {""}, &examples).summaries, List{}) << entry.path();
  }
  EXPECT_EQ(check(shapes::realisticCorpus(100000), {""}, &examples).summaries, List{});
}

TEST(Diagnostics, TheTextIsTheSameWithOrWithout) {
  const fs::path corpus = fs::path(QUORVANE_TEST_DATA) / "conformance";
  DirectoryIncludeSource fixtures((corpus / "fixtures").string());
  for (const char* group : {"core", "full"}) {
    for (const auto& entry : fs::directory_iterator(corpus / group)) {
      const std::string code = readBytes(entry.path() / "code.txt");
      const std::vector<std::string> globals = {fs::exists(entry.path() / "global.txt")
                                                    ? readBytes(entry.path() / "global.txt")
                                                    : std::string()};
      for (int mode = 0; mode < 4; ++mode) {
        TranslationRequest request;
        request.code = code;
        request.globalCode = globals;
        request.mode = static_cast<TranslationMode>(mode);
        request.includes = &fixtures;
        const std::string without = translateCode(request).text;
        request.diagnose = true;
        EXPECT_EQ(translateCode(request).text, without) << entry.path() << " mode " << mode;
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
