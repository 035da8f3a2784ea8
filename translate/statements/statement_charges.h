// What the statement translator charges its budget, each charge named for
// the work it stands for.
//
// A statement goes one of two ways: from the index of its block (the usual
// way), or from its text (an irregular statement, or one whose index would
// not fit in memory). Both call these charges at the same points with the
// same amounts, so that a bound ends the same translations whichever way a
// statement goes; keeping the two in step is this header's job.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/text_utils.h"
#include "base/work_budget.h"

namespace quorvane::detail {

// A block, read once to cut it into its statements.
inline void chargeBlockRead(WorkBudget& budget, std::size_t blockBytes) {
  budget.chargeScan(blockBytes);
}

// One more statement cut from a block, blank or not, while `inView` others
// are kept in view. The statements kept in view count against the text size
// by their size in memory: a block of a few million ";" would otherwise cost
// far more memory as views than as text.
inline void chargeStatementKept(WorkBudget& budget, std::size_t inView) {
  budget.chargeItem();
  budget.checkTextSize((inView + 1) * sizeof(std::string_view));
}

// The test whether a statement may be a chained assignment: it reads up to
// the statement's second "=" (all of it when there is none), and, when there
// is one, the whole statement once more to count the "=" outside its
// parentheses. `secondEquals` is the second "=" from the statement's start,
// or notFound.
inline void chargeChainTest(WorkBudget& budget, std::size_t statementBytes,
                            std::size_t secondEquals) {
  budget.chargeScan(secondEquals == notFound ? statementBytes : secondEquals);
  if (secondEquals != notFound) budget.chargeScan(statementBytes);
}

// Finding a group's ")" and the commas at its level: the bytes from where
// the search began (the end of the group before, or the statement's start)
// through the ")", or to the statement's end when the group never closes.
inline void chargeGroupSearch(WorkBudget& budget, std::size_t searchedBytes) {
  budget.chargeScan(searchedBytes);
}

// The search for "=" in a statement once its groups are written: the
// statement's translation, without what was written ahead of its turn.
inline void chargeEqualsSearch(WorkBudget& budget, std::size_t writtenBytes) {
  budget.chargeScan(writtenBytes);
}

// One more group remembered for a chained assignment, while `remembered`
// others are.
template <class GroupRecord>
inline void chargeGroupRemembered(WorkBudget& budget, std::size_t remembered) {
  budget.checkTextSize((remembered + 1) * sizeof(GroupRecord));
}

}  // namespace quorvane::detail
