// The statement translator: one block of extended syntax in, the host's
// expression language out, in the form the mode asks for.
#pragma once

#include <string>
#include <string_view>

#include "base/side_work.h"
#include "base/translation_options.h"
#include "base/work_budget.h"

namespace quorvane {

// A thread lent to the statement translator. With one, a long outermost
// block whose statements stand side by side in the output (it is not
// nested, and the mode is not Linear) is cut in two between its statements:
// the helper translates the later part while the caller translates the
// earlier one. The caller takes the helper's translation only when
// translating that part itself would have written the same text and charged
// the budget the same, which it is unless a bound is near; otherwise it
// translates the later part itself. The translation and the bytes read are
// the same with a helper and without.
struct StatementHelper {
  SideWork* work = nullptr;
  // The share of the block's bytes the caller translates: more than half
  // when the helper has other work to do first.
  double callerShare = 0.5;
  // Shorter blocks stay whole: the caller copies the helper's translation
  // into its own, which only pays on long blocks.
  std::size_t smallestBlock = std::size_t{256} << 10;
  // Counts the blocks whose later statements the caller took from the
  // helper.
  std::size_t blocksHelped = 0;
};

// Translates a block of statements within a translation's budget, whose
// bounds give the nesting bound: a block nested deeper becomes a NESTING
// marker. `depth` is the parenthesis level (it only indents the Plus form);
// `nested` is true for group arguments and chained values, and for the
// outermost block when "Translate first level" is on. A mode outside the
// four known values gives the Exec form. Throws BoundExceeded before it
// would pass the budget.
std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget);
// The same, writing the translation into the memory of `room`, a text an
// earlier stage is done with, when it holds translationRoom() bytes.
std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget, std::string room);
// The same, with a helper thread.
std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget, std::string room, StatementHelper& helper);

// The room the translation of `codeSize` bytes is given at first: it is
// seldom much longer than the code. A text that is to become the room of a
// translation later is given as much.
std::size_t translationRoom(std::size_t codeSize, const TranslationBounds& bounds);

}  // namespace quorvane
