// Chained assignments translated directly must give exactly the text of the
// step-by-step translation, in which every "=" translates the rest of the
// statement once more.
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/work_budget.h"
#include "translate/statements/nesting.h"

namespace quorvane {
namespace {

std::string translatedWith(std::string_view code, TranslationMode mode, bool nested, int bound,
                           bool direct) {
  TranslationBounds bounds;
  bounds.nesting = bound;
  bounds.scanBytes = std::numeric_limits<std::size_t>::max();
  WorkBudget budget(bounds);
  detail::Walk walk(budget, bound);
  walk.forTesting.chainsStepByStep = !direct;
  detail::Output out;
  detail::translateBlockInto(out, walk, code, 0, mode, nested, 0);
  return std::move(out).take();
}

// Random statements rich in "=", groups, blanks and statement ends, nested
// a few levels deep so that small bounds cut them.
class CodeGenerator {
 public:
  explicit CodeGenerator(unsigned seed) : random_(seed) {}

  std::string statements(int depth) {
    std::string code;
    const int count = pick(1, depth > 1 ? 2 : 3);
    for (int i = 0; i < count; ++i) {
      if (i > 0) code += pick(0, 3) == 0 ? " ;\r\n" : ";";
      code += statement(depth);
    }
    return code;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string statement(int depth) {
    std::string code;
    const int pieces = pick(1, depth > 1 ? 3 : 5);
    for (int i = 0; i < pieces; ++i) {
      if (i > 0) code += pick(0, 4) == 0 ? "==" : (pick(0, 1) ? " = " : "=");
      code += piece(depth);
    }
    return code;
  }

  std::string piece(int depth) {
    static const std::vector<std::string> atoms = {"a",          "b ", " c", "\r\nd", "x\t", "",
                                                   "megabuf[i]", "m(", ")",  "1,2",   "k+1"};
    std::string code = atoms[static_cast<std::size_t>(pick(0, 5))];
    const int groups = depth > 0 ? pick(0, 1) : 0;
    for (int g = 0; g < groups; ++g) {
      code += pick(0, 1) ? "f(" : " (";
      const int arguments = pick(1, 2);
      for (int a = 0; a < arguments; ++a) {
        if (a > 0) code += pick(0, 1) ? "," : " , ";
        code += statements(depth - 1);
      }
      code += ")";
      code += atoms[static_cast<std::size_t>(pick(0, 5))];
    }
    // Now and then something that unbalances a statement or a block.
    if (pick(0, 30) == 0) code += atoms[static_cast<std::size_t>(pick(7, 8))];
    return code;
  }

  std::mt19937 random_;
};

TEST(ChainedAssignments, DirectTranslationMatchesTheStepByStepOne) {
  CodeGenerator generate(20261216);
  const TranslationMode modes[] = {TranslationMode::Exec, TranslationMode::Plus,
                                   TranslationMode::Assign, static_cast<TranslationMode>(7)};
  for (int round = 0; round < 800; ++round) {
    const std::string code = generate.statements(4);
    for (TranslationMode mode : modes) {
      for (bool nested : {false, true}) {
        for (int bound : {1, 2, 3, 5, 256}) {
          ASSERT_EQ(translatedWith(code, mode, nested, bound, true),
                    translatedWith(code, mode, nested, bound, false))
              << "code: " << code << "\nmode " << static_cast<int>(mode) << " nested " << nested
              << " bound " << bound;
        }
      }
    }
  }
}

// Chains far longer than the nesting bound, of groups shallow and deep: the
// links past the bound are written at once as the step-by-step way writes
// them, argument by argument in markers.
TEST(ChainedAssignments, ChainsPastTheBoundMatchTheStepByStepOne) {
  std::string groups;
  for (int i = 0; i < 300; ++i) groups += "f(a=b)=";
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "g(h(k(a=b;c),d=e))=";
  for (const std::string& code : {groups + "x", deep + "y", "z = " + deep + groups + "(w)"}) {
    for (int bound : {256, 7}) {
      EXPECT_EQ(translatedWith(code, TranslationMode::Exec, false, bound, true),
                translatedWith(code, TranslationMode::Exec, false, bound, false))
          << code.substr(0, 40) << " bound " << bound;
    }
  }
}

TEST(ChainedAssignments, TableOfShapes) {
  struct Case {
    std::string code;
    TranslationMode mode;
    std::string expected;
  };
  const Case cases[] = {
      // The first translation keeps the blanks of "c = 1"; the one for the
      // second "=" trims them.
      {"a = b = f(c = 1)", TranslationMode::Exec, "assign(a ,assign(b , f(assign(c,1))))"},
      // In the Assign form the group that is first in a link's value is cut
      // into statements once more.
      {"a(1) = b = c(2)", TranslationMode::Assign,
       "assign(a(1;\r\n) ,assign(b , c(2;\r\n));\r\n);\r\n"},
      // Past the bound the rest of the chain becomes one marker.
      {"a=b=c=d", TranslationMode::Exec,
       "assign(a,assign(b,NESTING[1]->cdummyequaldummyd<-NESTING))"},
  };
  for (const Case& c : cases) {
    const int bound = c.code == "a=b=c=d" ? 1 : 256;
    EXPECT_EQ(translatedWith(c.code, c.mode, false, bound, true), c.expected) << c.code;
    EXPECT_EQ(translatedWith(c.code, c.mode, false, bound, false), c.expected) << c.code;
  }
}

}  // namespace
}  // namespace quorvane
