// The later statements of a long block cut in two (see StatementHelper), as
// the helper thread translates them, and whether the caller may take that
// translation for its own.
//
// The helper starts from a copy of the caller's walk as it will be when the
// caller reaches the later statements, as far as can be known before the
// caller translates the earlier ones. Nothing the earlier statements leave
// behind reaches into the later ones but three things, each checked before
// the helper's translation is taken:
// - the bytes the budget has left: the earlier statements spend some, so
//   the helper's spending must still fit in what they leave;
// - the length of the output: the growth checks of the later statements
//   see it longer by the earlier statements' translation;
// - the capacities of the index's stacks: the later statements' index fits
//   in its memory or not, and a piece of the text stack grown is charged,
//   by what the stacks already hold.
// Where any check fails, the caller translates the later statements itself,
// so that the translation, and the bytes read, are those of a translation
// without a helper.
#pragma once

#include <cstddef>

#include "base/work_budget.h"
#include "translate/statements/block_structure.h"
#include "translate/statements/nesting.h"
#include "translate/statements/output.h"

namespace quorvane::detail {

class LaterStatements {
 public:
  // Before the caller translates the earlier statements with `walk`: the
  // later ones are pieces [from, count) of the block's pieces from
  // `firstPiece` on. `room` is the bytes their translation is expected to
  // take.
  LaterStatements(const Walk& walk, const IndexedBlock& block, std::size_t firstPiece,
                  std::size_t from, std::size_t room);
  LaterStatements(const LaterStatements&) = delete;
  LaterStatements& operator=(const LaterStatements&) = delete;

  // For the helper.
  Walk& walk() { return walk_; }
  IndexedBlock& block() { return block_; }
  Output& out() { return out_; }
  void completed() { completed_ = true; }

  // After the helper ended and the caller translated the earlier statements
  // into `out` with `walk`: when the caller, going on, would have written
  // the same and charged its budget the same, appends the helper's
  // translation to `out`, charges `walk`'s budget what the helper spent and
  // returns true. `mostExcess` is the most bytes a growth check of the
  // translator asks for beyond what it then writes.
  bool takeInto(Output& out, Walk& walk, std::size_t mostExcess);

 private:
  // Whether each stack of the caller's index, grown no further than the
  // helper's needed, leaves the whole index within `limitBytes`.
  bool indexFits(const BlockIndex& callers, std::size_t limitBytes) const;

  WorkBudget budget_;
  std::size_t scannedBefore_;
  std::size_t piecesCapacityBefore_;
  Walk walk_;
  IndexedBlock block_;
  Output out_;
  bool completed_ = false;
};

}  // namespace quorvane::detail
