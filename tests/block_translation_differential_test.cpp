// The statement translator, which finds the structure of a block once and
// translates with it, must give exactly the text it gave when it searched
// the text at every level. The two count their work each its own way (the
// product reads each level's own bytes once, and writes a long chain
// without the larger texts of the step-by-step way), so a bound may end the
// reference where the product completes, with the text the reference gives
// without bounds; and the product passes a bound the reference does not
// only on the bytes read. The reference is that former implementation,
// copied into tests/reference_block_translator.cpp.
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/work_budget.h"
#include "reference_block_translator.h"
#include "translate/statements/block_translator.h"
#include "translate/statements/nesting.h"

namespace quorvane {
namespace {

// What one translation gives: its text and what it read, or that it passed
// a bound.
struct Outcome {
  bool passedABound = false;
  std::string text;
  std::size_t read = 0;
};

struct Setting {
  TranslationMode mode = TranslationMode::Exec;
  bool nested = false;
  int depth = 0;
  TranslationBounds bounds;
  bool skipIdleTranslations = true;
};

template <class Translate>
Outcome outcomeOf(const Setting& setting, Translate&& translate) {
  WorkBudget budget(setting.bounds);
  Outcome outcome;
  try {
    outcome.text = translate(budget);
    outcome.read = budget.scanned();
  } catch (const BoundExceeded&) {
    outcome.passedABound = true;
  }
  return outcome;
}

Outcome product(std::string_view code, const Setting& setting) {
  return outcomeOf(setting, [&](WorkBudget& budget) {
    if (setting.skipIdleTranslations) {
      return translateBlock(code, setting.depth, setting.mode, setting.nested, budget);
    }
    detail::Walk walk(budget, setting.bounds.nesting);
    walk.forTesting.chainsStepByStep = true;
    detail::Output out;
    detail::translateBlockInto(out, walk, code, setting.depth, setting.mode, setting.nested, 0);
    return std::move(out).take();
  });
}

Outcome reference(std::string_view code, const Setting& setting) {
  return outcomeOf(setting, [&](WorkBudget& budget) {
    return reference::translateBlock(code, setting.depth, setting.mode, setting.nested, budget,
                                     setting.skipIdleTranslations);
  });
}

std::string describe(std::string_view code, const Setting& setting) {
  std::string escaped;
  for (char c : code) {
    if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return "code \"" + escaped + "\" mode " + std::to_string(static_cast<int>(setting.mode)) +
         " nested " + std::to_string(setting.nested) + " depth " + std::to_string(setting.depth) +
         " nesting bound " + std::to_string(setting.bounds.nesting) + " text size bound " +
         std::to_string(setting.bounds.textSize) + " scan bound " +
         std::to_string(setting.bounds.scanBytes) + " skip idle " +
         std::to_string(setting.skipIdleTranslations);
}

const TranslationMode modes[] = {TranslationMode::Exec, TranslationMode::Plus,
                                 TranslationMode::Assign, TranslationMode::Linear,
                                 static_cast<TranslationMode>(7)};
const int nestingBounds[] = {1, 2, 3, 256};

class CodeGenerator {
 public:
  explicit CodeGenerator(unsigned seed) : random_(seed) {}

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Bytes drawn one by one from the alphabet, balanced or not.
  std::string anyBytes(int length) {
    static const std::vector<std::string> alphabet = {"(", ")",  ";",  ",", "=", "[",       "]",
                                                      " ", "\r", "\n", "a", "b", "megabuf", "\t"};
    std::string code;
    for (int i = 0; i < length; ++i) {
      code += alphabet[static_cast<std::size_t>(pick(0, static_cast<int>(alphabet.size()) - 1))];
    }
    return code;
  }

  // Statements with groups nested up to `depth` levels, mostly balanced,
  // now and then with a stray parenthesis.
  std::string block(int depth) {
    std::string code;
    const int count = pick(0, depth > 1 ? 3 : 4);
    for (int i = 0; i < count; ++i) {
      if (i > 0 || pick(0, 5) == 0) code += separator(";");
      code += statement(depth);
    }
    if (pick(0, 3) == 0) code += separator(";");
    return code;
  }

 private:
  std::string separator(const char* mark) {
    switch (pick(0, 4)) {
      case 0: return std::string(" ") + mark + " ";
      case 1: return std::string(mark) + "\r\n";
      case 2: return std::string(mark) + mark;
      default: return mark;
    }
  }

  std::string atom() {
    static const std::vector<std::string> atoms = {
        "a",          "b ",      " b",         "\r\na",       "a\t",       "",
        "megabuf[a]", "megabuf", "megabuf(a)", "megabuf (a)", "xmegabuf[", "[a,b;a]",
        "=",          "==",      "a = b",      " = ",         "1",         "b+1"};
    std::string code = atoms[static_cast<std::size_t>(pick(0, static_cast<int>(atoms.size()) - 1))];
    if (pick(0, 60) == 0) code += pick(0, 1) ? ")" : "(";
    return code;
  }

  std::string statement(int depth) {
    std::string code;
    const int parts = pick(1, 4);
    for (int i = 0; i < parts; ++i) {
      code += atom();
      if (depth > 0 && pick(0, 2) == 0) {
        code += pick(0, 1) ? "f(" : "(";
        const int arguments = pick(1, 3);
        for (int a = 0; a < arguments; ++a) {
          if (a > 0) code += separator(",");
          code += block(depth - 1);
        }
        code += ")";
      }
    }
    return code;
  }

  std::mt19937 random_;
};

void expectSame(std::string_view code, const Setting& setting) {
  const Outcome mine = product(code, setting);
  const Outcome theirs = reference(code, setting);
  if (mine.passedABound == theirs.passedABound) {
    ASSERT_EQ(mine.text, theirs.text) << describe(code, setting);
    return;
  }
  // The product passed a bound where the reference did not: only the bytes
  // read may part them.
  if (mine.passedABound) {
    Setting readOn = setting;
    readOn.bounds.scanBytes = std::numeric_limits<std::size_t>::max();
    const Outcome mineReadOn = product(code, readOn);
    ASSERT_FALSE(mineReadOn.passedABound) << describe(code, setting);
    ASSERT_EQ(mineReadOn.text, theirs.text) << describe(code, setting);
    return;
  }
  // The reference passed a bound where the product did not: it read more,
  // or built larger texts on the way (a chain step by step); without bounds
  // it gives the product's text.
  Setting unbounded = setting;
  unbounded.bounds.scanBytes = std::numeric_limits<std::size_t>::max();
  unbounded.bounds.textSize = std::size_t{1} << 30;
  const Outcome theirsUnbounded = reference(code, unbounded);
  ASSERT_FALSE(theirsUnbounded.passedABound) << describe(code, setting);
  ASSERT_EQ(mine.text, theirsUnbounded.text) << describe(code, setting);
}

// Every mode, nested or not, every nesting bound, at depths 0 and 2.
void expectSameEverywhere(std::string_view code, bool skipIdle = true) {
  for (TranslationMode mode : modes) {
    for (bool nested : {false, true}) {
      for (int bound : nestingBounds) {
        for (int depth : {0, 2}) {
          Setting setting;
          setting.mode = mode;
          setting.nested = nested;
          setting.depth = depth;
          setting.bounds.nesting = bound;
          setting.skipIdleTranslations = skipIdle;
          expectSame(code, setting);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(BlockTranslationDifferential, AnyBytesOfTheAlphabet) {
  CodeGenerator generate(20251216);
  for (int round = 0; round < 1500; ++round) {
    const std::string code = generate.anyBytes(generate.pick(0, 40));
    expectSameEverywhere(code);
    if (HasFatalFailure()) return;
  }
}

TEST(BlockTranslationDifferential, NestedStatementsWithStrayParentheses) {
  CodeGenerator generate(7);
  for (int round = 0; round < 500; ++round) {
    const std::string code = generate.block(round % 5 == 0 ? 4 : 3);
    expectSameEverywhere(code);
    if (HasFatalFailure()) return;
  }
}

TEST(BlockTranslationDifferential, ChainedAssignmentsStepByStep) {
  CodeGenerator generate(11);
  for (int round = 0; round < 400; ++round) {
    const std::string code = generate.block(3);
    expectSameEverywhere(code, false);
    if (HasFatalFailure()) return;
  }
}

// Long blocks, which the translator indexes and translates a run of
// statements at a time, with irregular and unbalanced pieces among them.
TEST(BlockTranslationDifferential, LongBlocks) {
  CodeGenerator generate(3);
  for (int round = 0; round < 4; ++round) {
    std::string code;
    while (code.size() < 100000) {
      code += generate.block(4);
      code += ";\r\n";
      if (generate.pick(0, 200) == 0) code += ")x(;";
    }
    if (round == 3) code += "(";
    for (TranslationMode mode : modes) {
      for (bool nested : {false, true}) {
        Setting setting;
        setting.mode = mode;
        setting.nested = nested;
        expectSame(code, setting);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A block whose index would need more memory than the bounds allow (a
// mebibyte here) goes the way of the text, wholly or a run of statements at
// a time.
TEST(BlockTranslationDifferential, IndexBeyondTheBounds) {
  std::string dense;
  while (dense.size() < 400000) dense += "f(a,b=(c),d);";
  for (const std::string& code : {dense, "g(" + dense + ")", dense + "g(" + dense + ")"}) {
    for (TranslationMode mode : {TranslationMode::Exec, TranslationMode::Assign}) {
      Setting setting;
      setting.mode = mode;
      setting.bounds.textSize = std::size_t{3} << 19;
      expectSame(code, setting);
      if (HasFatalFailure()) return;
    }
  }
}

// Bounds that end the translation part way, or that leave no room for the
// index: both must end, or both go through, alike.
TEST(BlockTranslationDifferential, TightBounds) {
  CodeGenerator generate(5);
  for (int round = 0; round < 3000; ++round) {
    const std::string code =
        round % 3 == 0 ? generate.anyBytes(generate.pick(0, 40)) : generate.block(3);
    Setting setting;
    setting.mode = modes[static_cast<std::size_t>(generate.pick(0, 4))];
    setting.nested = generate.pick(0, 1) == 1;
    setting.bounds.nesting = nestingBounds[static_cast<std::size_t>(generate.pick(0, 3))];
    setting.bounds.textSize = static_cast<std::size_t>(
        generate.pick(0, 1) ? generate.pick(0, 600) : generate.pick(600, 20000));
    setting.bounds.scanBytes = generate.pick(0, 1)
                                   ? static_cast<std::size_t>(generate.pick(0, 3000))
                                   : std::numeric_limits<std::size_t>::max();
    setting.skipIdleTranslations = generate.pick(0, 3) != 0;
    expectSame(code, setting);
    if (HasFatalFailure()) return;
  }
}

// The smallest bound at which the reference completes, by bisection: a
// larger bound never ends a translation that a smaller one completes.
template <class SetBound>
std::size_t smallestCompletingBound(std::string_view code, Setting setting, SetBound&& setBound) {
  std::size_t failing = 0;
  std::size_t completing = std::size_t{1} << 24;
  setBound(setting, failing);
  if (!reference(code, setting).passedABound) return 0;
  while (completing - failing > 1) {
    const std::size_t middle = failing + (completing - failing) / 2;
    setBound(setting, middle);
    (reference(code, setting).passedABound ? failing : completing) = middle;
  }
  return completing;
}

// Each bound exactly where the reference starts to complete, and one below:
// the output's growth, the statements in view and the bytes read are
// checked at the same points.
TEST(BlockTranslationDifferential, BoundsAtTheEdge) {
  CodeGenerator generate(13);
  const auto setTextSize = [](Setting& setting, std::size_t bound) {
    setting.bounds.textSize = bound;
  };
  const auto setScanBytes = [](Setting& setting, std::size_t bound) {
    setting.bounds.scanBytes = bound;
  };
  // Shapes whose binding check lies inside a nested assignment: a later
  // group, translated in the Exec form, whose frame asks for the most room,
  // inside a statement whose own frame asks for little.
  const std::vector<std::string> shapes = {
      "g(a = f(x)(b))",       "g(a = f(x)(b;c))",
      "g(a = f(x)(b = c))",   "g(a = f(x)(b),c)",
      "g(f(x)(a = f(x)(b)))", "g(a = f(x)(b)(c = d(e)))",
      "megabuf(i) = f(x)(b)", "g(a = b = f(x)(c))",
      "g(a = (b) = f(x)(c))", "g(a = f(x)(b)) ; h(c = d(e)(f))"};
  for (int round = 0; round < 700 + 10 * static_cast<int>(shapes.size()); ++round) {
    const bool shaped = round >= 700;
    const std::string code = shaped           ? shapes[static_cast<std::size_t>(round - 700) / 10]
                             : round % 4 == 0 ? generate.anyBytes(generate.pick(0, 40))
                                              : generate.block(3);
    Setting setting;
    setting.mode = modes[static_cast<std::size_t>(shaped ? round % 5 : generate.pick(0, 4))];
    setting.nested = generate.pick(0, 1) == 1;
    setting.depth = generate.pick(0, 2);
    setting.bounds.nesting = nestingBounds[static_cast<std::size_t>(generate.pick(0, 3))];
    setting.skipIdleTranslations = generate.pick(0, 3) != 0;
    for (bool text : {true, false}) {
      Setting edge = setting;
      const std::size_t bound = text ? smallestCompletingBound(code, edge, setTextSize)
                                     : smallestCompletingBound(code, edge, setScanBytes);
      for (std::size_t at : {bound, bound > 0 ? bound - 1 : bound}) {
        (text ? setTextSize : setScanBytes)(edge, at);
        expectSame(code, edge);
        if (HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
