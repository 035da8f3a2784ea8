// The shared state of one statement translation, and the recursion that
// walks it.
//
// The translator recurses once per parenthesis level and once per chained
// assignment. Both count against one nesting level so that any input, however
// deep, translates on a small stack.
//
// Invariants:
// - translateBlockInto and translateGroupsInto never recurse more than
//   `nestingBound` + 1 times; a block met beyond that level is written as
//   "NESTING[<nestingBound>]->" + masked block + "<-NESTING", which the
//   host's compiler rejects like the BRACKETS markers.
// - Every byte written to the output, every statement kept in view and every
//   block read is checked against the budget first.
#pragma once

#include <string_view>
#include <vector>

#include "base/translation_options.h"
#include "base/work_budget.h"
#include "translate/statements/block_structure.h"
#include "translate/statements/output.h"

namespace quorvane {
struct StatementHelper;  // translate/statements/block_translator.h
}

namespace quorvane::detail {

// A parenthesis group as translateGroupsInto wrote it.
struct GroupRecord {
  std::size_t open;   // its "(" in the output
  std::size_t close;  // its ")" in the output
  bool cut;           // a NESTING marker stands inside it
};

struct Walk {
  Walk(WorkBudget& budget, int nestingBound) : budget(budget), nestingBound(nestingBound) {}

  WorkBudget& budget;
  int nestingBound;
  // The structure of every block on the path, its statements among it.
  BlockIndex index;
  // The groups of the statements being translated, each statement's above
  // those of the statements that hold it.
  std::vector<GroupRecord> groups;
  // For the outermost block alone: the thread that may translate its later
  // statements, or null.
  StatementHelper* helper = nullptr;
  // How many NESTING markers were written.
  int cuts = 0;
  // How many runs of statements went the way of the text because their
  // index would not fit.
  std::size_t unindexedRuns = 0;
  // Switches for tests only, which compare the translator's shortcuts with
  // the way the definition goes.
  struct ForTesting {
    // Translate every chained assignment step by step, each link's value
    // once more as a block, instead of leaving out the translations that
    // change nothing (see block_translator.cpp).
    bool chainsStepByStep = false;
  } forTesting;
  // Whether chained assignments leave out the translations that change
  // nothing: always, but in tests that compare with the step-by-step way.
  bool writesChainsDirectly() const { return !forTesting.chainsStepByStep; }

  // Bytes of the output written ahead of their turn: an "assign(" written
  // before the statement it opens, where translating the statement first
  // and inserting it after would move the statement's text. The budget sees
  // the output without them until their turn comes, as if they were not yet
  // written.
  std::size_t ahead = 0;

  // Before the output grows by `extra` bytes.
  void checkGrowth(const Output& out, std::size_t extra) const {
    budget.checkGrowth(out.size() - ahead, extra);
  }
  // Appends once the budget allows the output to grow by it.
  void append(Output& out, std::string_view piece) const {
    checkGrowth(out, piece.size());
    out.append(piece);
  }
  void append(Output& out, char byte) const {
    checkGrowth(out, 1);
    out.append(byte);
  }

  // The statements of blocks held outside index.pieces: a block of one
  // statement keeps it to itself.
  std::size_t statementsAside = 0;

  // How many statements are kept in view: those of every block on the path.
  std::size_t statementsInView() const { return index.pieces.size() + statementsAside; }
};

// Each appends its translation to `out`, which is never read before the
// length it had on entry. `level` counts the recursions above this call (0
// for the outermost).
void translateBlockInto(Output& out, Walk& walk, std::string_view code, int depth,
                        TranslationMode mode, bool nested, int level);
// With `recordGroups`, pushes a GroupRecord for each group of the statement
// onto walk.groups.
void translateGroupsInto(Output& out, Walk& walk, std::string_view statement, int depth,
                         TranslationMode mode, int level, bool recordGroups);

}  // namespace quorvane::detail
