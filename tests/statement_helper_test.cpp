// A long block whose later statements a helper thread translates must give
// what the caller alone gives: the same text, the same bytes read, and the
// same bound passed at the same count of bytes read, also where the
// caller's earlier statements leave too little for the later ones and the
// caller has to translate them itself.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/work_budget.h"
#include "testing/side_work/thread_side_work.h"
#include "translate/statements/block_translator.h"

namespace quorvane {
namespace {

struct Outcome {
  bool passedABound = false;
  std::string text;
  std::size_t read = 0;

  bool operator==(const Outcome&) const = default;
};

Outcome translated(const std::string& code, TranslationMode mode, bool nested,
                   const TranslationBounds& bounds, StatementHelper* helper) {
  WorkBudget budget(bounds);
  Outcome outcome;
  try {
    StatementHelper none;
    outcome.text = translateBlock(code, 0, mode, nested, budget, std::string(),
                                  helper != nullptr ? *helper : none);
  } catch (const BoundExceeded&) {
    outcome.passedABound = true;
  }
  outcome.read = budget.scanned();
  return outcome;
}

// Statements of every kind the translator treats its own way: groups with
// statements inside, chained assignments, irregular parentheses, indexing,
// and nesting past small bounds.
std::string statements(unsigned seed, int count) {
  static const std::vector<std::string> kinds = {
      "a=1",
      "x=f(a,b)",
      "a=b=c=sin(d)",
      "f(a;b=2;c)",
      "if(above(a,b),c=1;d=2,e=3)",
      "loop(3,t=t+1;u=g(h(i(j(k)))))",
      "megabuf(i)=megabuf(i+1)",
      "a)=b;q=(a",
      "  ",
      "x[i]=y[j]=3",
      "g(a=b)=c",
      "((((((((((deep))))))))))",
      "v=1;\r\nw=2",
  };
  std::mt19937 random(seed);
  std::string code;
  for (int i = 0; i < count; ++i) {
    code += kinds[random() % kinds.size()];
    code += random() % 3 == 0 ? ";\r\n" : ";";
  }
  // Now and then a block that does not balance, which stays one statement.
  if (seed % 5 == 4) code += "(";
  return code;
}

TEST(StatementHelper, SameTranslationAndReadingInEveryMode) {
  const TranslationMode modes[] = {TranslationMode::Exec, TranslationMode::Plus,
                                   TranslationMode::Assign, TranslationMode::Linear,
                                   static_cast<TranslationMode>(7)};
  // Long enough for several runs of statements (each indexed on its own),
  // so that every share cuts the block.
  for (unsigned seed = 0; seed < 6; ++seed) {
    const std::string code = statements(seed, 12000);
    for (const TranslationMode mode : modes) {
      for (const bool nested : {false, true}) {
        for (const double share : {0.2, 0.5, 0.8}) {
          TranslationBounds bounds;
          bounds.nesting = seed % 2 == 0 ? 256 : 3;
          testing::ThreadSideWork side;
          StatementHelper helper{&side, share, 0};
          const Outcome alone = translated(code, mode, nested, bounds, nullptr);
          const Outcome helped = translated(code, mode, nested, bounds, &helper);
          ASSERT_EQ(helped, alone) << "seed " << seed << " mode " << static_cast<int>(mode)
                                   << " nested " << nested << " share " << share;
          // Only statements that stand side by side are translated apart.
          const bool apart = !nested && mode != TranslationMode::Linear && seed % 5 != 4;
          EXPECT_EQ(helper.blocksHelped, apart ? 1u : 0u)
              << "seed " << seed << " mode " << static_cast<int>(mode) << " nested " << nested
              << " share " << share;
        }
      }
    }
  }
}

// Bounds that end the translation in the earlier statements, in the later
// ones, or just let it finish: each ends it where the caller alone ends.
TEST(StatementHelper, SameEndNearEveryBound) {
  // Long statements between the others, so that the output's length, not
  // the count of statements, meets the text bound; and a group of several
  // statements at the end, whose frame's growth check asks for more than
  // it writes.
  std::string code;
  for (const char c : statements(2, 3000)) {
    code += c;
    if (c == ';') code += std::string(40, 'v') + "=1;";
  }
  code += "f(a;b;c);x=1";
  for (const TranslationMode mode : {TranslationMode::Exec, TranslationMode::Plus}) {
    const Outcome full = translated(code, mode, false, TranslationBounds{}, nullptr);
    ASSERT_FALSE(full.passedABound);
    // The scan bound from a third of what the translation reads to all of
    // it, and at every byte around the end; the text bound at every other
    // byte from just below the length of the translation to past what the
    // last growth checks ask for.
    std::vector<TranslationBounds> near;
    for (std::size_t step = 0; step <= 40; ++step) {
      TranslationBounds scan;
      scan.scanBytes = full.read / 3 + step * (full.read - full.read / 3) / 40;
      near.push_back(scan);
    }
    for (std::size_t back = 0; back <= 64; ++back) {
      TranslationBounds scan;
      scan.scanBytes = full.read + 32 - back;
      near.push_back(scan);
    }
    for (std::size_t more = 0; more <= 320; more += 2) {
      TranslationBounds text;
      text.textSize = full.text.size() - 20 + more;
      near.push_back(text);
    }
    std::size_t ended = 0;
    std::size_t helpedToTheEnd = 0;
    for (const TranslationBounds& bounds : near) {
      testing::ThreadSideWork side;
      StatementHelper helper{&side, 0.5, 0};
      const Outcome alone = translated(code, mode, false, bounds, nullptr);
      const Outcome helped = translated(code, mode, false, bounds, &helper);
      ASSERT_EQ(helped, alone) << "mode " << static_cast<int>(mode) << " scan bound "
                               << bounds.scanBytes << " text bound " << bounds.textSize;
      ended += alone.passedABound ? 1 : 0;
      helpedToTheEnd += helper.blocksHelped;
    }
    // Both ways are taken: bounds that end the translation, and bounds
    // close to them under which the helper's translation is taken.
    EXPECT_GT(ended, near.size() / 10);
    EXPECT_GT(helpedToTheEnd, near.size() / 10);
  }
}

// A helper that lends no thread, and blocks shorter than the helper takes:
// the caller translates it all.
TEST(StatementHelper, WithoutAThreadOrOnAShortBlockTheCallerTranslatesAlone) {
  class NoThread final : public SideWork {
   public:
    bool start(const std::function<void()>&) override { return false; }
    void finish() noexcept override {}
  } none;
  const std::string code = statements(1, 500);
  const Outcome alone = translated(code, TranslationMode::Exec, false, {}, nullptr);
  StatementHelper declined{&none, 0.5, 0};
  EXPECT_EQ(translated(code, TranslationMode::Exec, false, {}, &declined), alone);
  EXPECT_EQ(declined.blocksHelped, 0u);

  testing::ThreadSideWork side;
  StatementHelper shortBlock{&side, 0.5, code.size() + 1};
  EXPECT_EQ(translated(code, TranslationMode::Exec, false, {}, &shortBlock), alone);
  EXPECT_EQ(side.started, 0);
}

// Earlier statements that fill the index leave the later ones too little of
// its memory: where the caller indexes none of them, the helper, starting
// from an empty index, would have indexed them and read less.
TEST(StatementHelper, AnIndexTheEarlierStatementsFilledIsTheLaterOnesToo) {
  for (const int later : {10000, 30000}) {
    std::string code = "f(";
    for (int i = 0; i < 120000; ++i) code += i > 0 ? ",a" : "a";
    code += ");\r\ng(";
    for (int i = 0; i < later; ++i) code += i > 0 ? ",a=1" : "a=1";
    code += ");\r\n";
    // The index may take a mebibyte.
    TranslationBounds bounds;
    bounds.textSize = 1 << 20;
    testing::ThreadSideWork side;
    StatementHelper helper{&side, 0.5, 0};
    const Outcome alone = translated(code, TranslationMode::Exec, false, bounds, nullptr);
    ASSERT_FALSE(alone.passedABound);
    EXPECT_EQ(translated(code, TranslationMode::Exec, false, bounds, &helper), alone) << later;
  }
}

// An earlier statement that holds many statements in a group grows the
// stack of pieces, which the later ones then find grown: the helper's
// growth of it, which the caller would not have had, must not count.
TEST(StatementHelper, PiecesTheEarlierStatementsMadeRoomForCostTheLaterOnesNothing) {
  std::string inner;
  for (int i = 0; i < 40; ++i) inner += "b;";
  // Irregular (a stray ")"), so that its group is cut as a block of its own.
  const std::string manyInside = "f(" + inner + "z))(;\r\n";
  std::size_t helped = 0;
  for (int statements = 960; statements < 1040; statements += 8) {
    std::string code = manyInside;
    for (int i = 0; i < statements; ++i) code += std::string(70, 'a') + ";\r\n";
    code += manyInside;
    testing::ThreadSideWork side;
    StatementHelper helper{&side, 0.5, 0};
    const Outcome alone = translated(code, TranslationMode::Exec, false, {}, nullptr);
    EXPECT_EQ(translated(code, TranslationMode::Exec, false, {}, &helper), alone) << statements;
    helped += helper.blocksHelped;
  }
  EXPECT_GT(helped, 0u);
}

}  // namespace
}  // namespace quorvane
