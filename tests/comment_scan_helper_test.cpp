// A text whose later part a helper thread scans must give what the scanner
// alone gives: the same text, rules, options, places, diagnostics and bytes
// read, and the same bound passed at the same count of bytes read. Also
// where the part holds what only the scanner may handle (a directive, a
// comment code, a block comment without an end), where a comment or an
// included file runs on past the part's beginning, and where the bounds
// end the scan or the places.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/diagnostic_context.h"
#include "preprocess/comment_scanner.h"
#include "scan_results.h"
#include "testing/includes/temp_library.h"
#include "testing/side_work/thread_side_work.h"

namespace quorvane {
namespace {

using testing::RuleValues;
using testing::TempLibrary;

constexpr std::string_view globalEnd = ";\r\n";
constexpr std::string_view beforeCode = "\r\n";

struct Outcome {
  bool passedABound = false;
  std::string text;
  std::vector<RuleValues> rules;
  TranslationMode mode = TranslationMode::Exec;
  bool transFirst = false;
  std::size_t read = 0;
  std::vector<std::string> diagnostics;
  // The place of each byte of the text, while the scan follows them.
  std::vector<Place> places;

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << (outcome.passedABound ? "passed a bound" : "completed") << " after " << outcome.read
      << " bytes: \"" << outcome.text << "\"";
  for (const std::string& diagnostic : outcome.diagnostics) out << "\n  " << diagnostic;
  return out;
}

// Scans a global code and the code as a translation puts them together,
// with diagnostics unless `diagnose` is false.
Outcome scanned(const std::string& global, const std::string& code, const TranslationBounds& bounds,
                bool diagnose, IncludeSource& includes, ScanHelper helper,
                std::size_t* partsTaken = nullptr) {
  WorkBudget budget(bounds);
  TranslationOptions options;
  RuleTable rules(budget);
  Preprocessing preprocessing(options, rules, includes, bounds.includeFiles, budget);
  DiagnosticContext diagnostics(1, bounds);
  if (diagnose) {
    diagnostics.sink.addLastingFile("global", global);
    diagnostics.sink.addLastingFile("code", code);
    OriginMap& places = diagnostics.places.base();
    places.appendCopied(global.size(), Place{0, 0});
    places.appendMade(globalEnd.size(), Place{0, global.size()});
    places.appendMade(beforeCode.size(), Place{1, 0});
    places.appendCopied(code.size(), Place{1, 0});
    preprocessing.diagnostics = &diagnostics;
  }
  preprocessing.helper = helper;
  std::string text = global;
  text.append(globalEnd).append(beforeCode).append(code);

  Outcome outcome;
  try {
    scanComments(text, preprocessing);
    outcome.text = text;
  } catch (const BoundExceeded&) {
    outcome.passedABound = true;
  }
  outcome.read = budget.scanned();
  outcome.rules = testing::rulesIn(rules);
  outcome.mode = options.mode;
  outcome.transFirst = options.transFirst;
  if (diagnose) {
    for (const Diagnostic& d : diagnostics.sink.take()) {
      outcome.diagnostics.push_back(d.file + ":" + std::to_string(d.line) + ":" +
                                    std::to_string(d.column) + ": " + d.message);
    }
    if (!outcome.passedABound) {
      for (std::size_t at = 0; at < outcome.text.size(); ++at) {
        outcome.places.push_back(diagnostics.places.placeOf(at));
      }
    }
  }
  if (partsTaken != nullptr) *partsTaken += preprocessing.helper.partsTaken;
  return outcome;
}

struct Library {
  Library() {
    files.write("open.txt", "o/*x\n");
    files.write("close.txt", "*/ c/");
    files.write("plain.txt", "p=1;\r\nq=p/2;");
    files.write("slash.txt", "r=s/");
    files.write("mode.txt", "//$nimbrell_mode=plus");
    files.write("define.txt", "#define d(x) x ## 1\r\n#define e 2");
  }
  TempLibrary files;
};

// Code with every kind of line the scanner handles its own way, and long
// plain runs, so that the part begins in plain text, in a comment, after
// an #include, and at a "/".
std::string randomCode(std::mt19937& random, int tokens) {
  // clang-format off
  static const std::vector<std::string> kinds = {
      "x=a/b;\r\n", "y=1; // a note\r\n", "/* one */z=2;\r\n", "/* two\r\nlines */\r\n",
      "//\r\n", "w=3;/*/4;*/\r\n", "/\r\n", "\r\n/", "// a / b # c $d\r\n",
      "#define K 3\r\n", "#define f(v) ((v)*(v))\r\n", "#include plain.txt\r\n",
      "#include slash.txt\r\n", "#include open.txt\r\n", "#include close.txt\r\n",
      "#include mode.txt\r\n", "#include define.txt\r\n", "#include none.txt\r\n",
      "//$nimbrell_transfirst=on\r\n", "// $nimbrell_mode=plus\r\n", "//$nimbrell_mode=lin\r\n",
      "/* never closed", "//no line end", "\n// LF alone\n", "k = K; x2 = f(k);\r\n",
      std::string(90, 'a') + "\r\n", std::string(40, ' ') + "\r\n"};
  // clang-format on
  std::uniform_int_distribution<std::size_t> pick(0, kinds.size() - 1);
  std::string code;
  for (int i = 0; i < tokens; ++i) {
    std::size_t kind = pick(random);
    // Mostly the kinds a part may hold, so that many parts are taken.
    if (kind >= 9 && kind < 24 && random() % 4 != 0) kind %= 9;
    code += kinds[kind];
  }
  return code;
}

TEST(CommentScanHelper, SameScanWhereverThePartBegins) {
  Library library;
  std::mt19937 random(20261218);
  std::size_t partsTaken = 0;
  int scans = 0;
  for (int round = 0; round < 60; ++round) {
    const std::string code = randomCode(random, 4 + round % 40);
    const std::string global = round % 3 == 0 ? randomCode(random, 3) : std::string();
    for (const bool diagnose : {true, false}) {
      const Outcome alone = scanned(global, code, TranslationBounds{}, diagnose,
                                    library.files.includes(), ScanHelper{});
      for (const double share : {0.0, 0.2, 0.5, 0.8}) {
        testing::ThreadSideWork side;
        const ScanHelper helper{&side, share, 0, 0};
        ASSERT_EQ(scanned(global, code, TranslationBounds{}, diagnose, library.files.includes(),
                          helper, &partsTaken),
                  alone)
            << "global: " << global << "\ncode: " << code << "\nshare " << share;
        ++scans;
      }
    }
  }
  // Many parts hold only what a part may hold, and are taken.
  EXPECT_GT(partsTaken, static_cast<std::size_t>(scans / 8));
}

TEST(CommentScanHelper, PassesTheBoundsWhereTheScannerAlonePassesThem) {
  Library library;
  std::mt19937 random(7);
  for (int round = 0; round < 24; ++round) {
    const std::string code = randomCode(random, 30);
    const Outcome whole =
        scanned("", code, TranslationBounds{}, true, library.files.includes(), ScanHelper{});
    // Bytes read up to, at and past the last byte of the scan; the text
    // bound around the text's size (a quarter of it also bounds the places).
    std::vector<TranslationBounds> tight;
    for (const std::size_t scan : {whole.read / 3, whole.read / 2, whole.read - 1, whole.read}) {
      TranslationBounds bounds;
      bounds.scanBytes = scan;
      tight.push_back(bounds);
    }
    for (const std::size_t size :
         {whole.text.size() / 2, whole.text.size() - 1, whole.text.size(), std::size_t{2048}}) {
      TranslationBounds bounds;
      bounds.textSize = size;
      tight.push_back(bounds);
    }
    for (const TranslationBounds& bounds : tight) {
      const Outcome alone = scanned("", code, bounds, true, library.files.includes(), ScanHelper{});
      testing::ThreadSideWork side;
      const ScanHelper helper{&side, 0.3, 0, 0};
      ASSERT_EQ(scanned("", code, bounds, true, library.files.includes(), helper), alone)
          << "code: " << code << "\nscan bound " << bounds.scanBytes << ", text bound "
          << bounds.textSize;
    }
  }
}

TEST(CommentScanHelper, TakesThePartOnlyWhereItHoldsPlainTextAndComments) {
  NoIncludes none;
  const std::string lines = "a = b / 2; // half\r\n/* next */ c = a;\r\n";
  std::string plain;
  while (plain.size() < 4096) plain += lines;
  struct Case {
    std::string later;  // what the later half holds besides plain lines
    bool taken;
  };
  const Case cases[] = {
      {"", true},
      {"#define K 3\r\n", false},
      {"//$nimbrell_mode=plus\r\n", false},
      {"//  $nimbrell_mode=plus\r\n", false},
      {"/* never closed", false},
  };
  for (const Case& c : cases) {
    const std::string code = plain + plain + plain + c.later;
    const Outcome alone = scanned("", code, TranslationBounds{}, true, none, ScanHelper{});
    testing::ThreadSideWork side;
    std::size_t taken = 0;
    EXPECT_EQ(
        scanned("", code, TranslationBounds{}, true, none, ScanHelper{&side, 0.5, 0, 0}, &taken),
        alone)
        << c.later;
    EXPECT_EQ(taken, c.taken ? 1u : 0u) << c.later;
    // Below the smallest text, no part at all.
    std::size_t small = 0;
    scanned("", code, TranslationBounds{}, true, none, ScanHelper{&side, 0.5, code.size() + 10, 0},
            &small);
    EXPECT_EQ(small, 0u);
  }
}

}  // namespace
}  // namespace quorvane
