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

#include <string>
#include <string_view>
#include <vector>

#include "base/translation_options.h"
#include "base/work_budget.h"
#include "translate/statements/block_structure.h"
#include "translate/statements/output.h"

namespace quorvane::detail {

// The statements of every block on the path from the outermost block to the
// one being translated, each block's above those of the block that holds it.
// One list serves the whole translation, so a block costs no allocation of
// its own once the list has grown.
using StatementStack = std::vector<std::string_view>;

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
  // The statements of the blocks translated without an index (see
  // translateBlockInto); those of indexed blocks are index.pieces.
  StatementStack stack;
  // The structure of every indexed block on the path.
  BlockIndex index;
  // The groups of the statements being translated, each statement's above
  // those of the statements that hold it.
  std::vector<GroupRecord> groups;
  // How many NESTING markers were written.
  int cuts = 0;
  // Whether a chained assignment may leave out the translations of its value
  // that change nothing (see translateStatementInto). Tests turn it off to
  // compare with the translation done step by step.
  bool skipIdleTranslations = true;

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

  // The statements of indexed blocks held in neither list: a block of one
  // statement keeps it to itself.
  std::size_t statementsAside = 0;

  // How many statements are kept in view: those of every block on the path.
  std::size_t statementsInView() const {
    return stack.size() + index.pieces.size() + statementsAside;
  }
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

// Pushes the statements of `block`: the block cut at every ";" outside
// parentheses, untrimmed, read as if one ";" followed it. An unbalanced
// block (its count of "(" minus ")" is not zero) is not cut: `marker` is set
// to "BRACKETS[<count>]->" + masked block + ";" + "<-BRACKETS" and is pushed
// as its only statement. `heldElsewhere` statements are in view besides
// those on the stack.
void pushStatements(std::string_view block, StatementStack& stack, std::string& marker,
                    WorkBudget& budget, std::size_t heldElsewhere = 0);

}  // namespace quorvane::detail
