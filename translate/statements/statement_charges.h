// What the statement translator charges its budget, each charge named for
// the work it stands for.
//
// A statement goes one of two ways: from the index of its block (the usual
// way), or from its text (an irregular statement, or one whose index would
// not fit in memory). Both call these charges at the same points, each with
// what it reads there. The index way reads each level's own bytes once: it
// passes over a group from its "(" to its ")" in one step and knows where
// the "=" lie, so nesting does not multiply what a block costs. The text way
// searches a group's inside for its end and the written statement for its
// "=", and so charges those bytes too; it is taken only where the index
// cannot serve, and never below another statement taken that way but
// through a chained value, which is read again as a block anyway.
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

// Finding a group: the bytes from where the search began (the end of the
// group before, or the statement's start) to its "(" for the index way, on
// through its ")" (or to the statement's end when it never closes) for the
// text way, which cuts the arguments at the commas on the way.
inline void chargeGroupSearch(WorkBudget& budget, std::size_t searchedBytes) {
  budget.chargeScan(searchedBytes);
}

// The search for "=" in a statement once its groups are written: its own
// bytes for the index way, its whole translation for the text way.
inline void chargeEqualsSearch(WorkBudget& budget, std::size_t writtenBytes) {
  budget.chargeScan(writtenBytes);
}

// Planning a chained assignment written at once: what the plan reads of the
// statement's translation.
inline void chargeChainedAssignmentPlan(WorkBudget& budget, std::size_t readBytes) {
  budget.chargeScan(readBytes);
}

// One more group remembered for a chained assignment, while `remembered`
// others are.
template <class GroupRecord>
inline void chargeGroupRemembered(WorkBudget& budget, std::size_t remembered) {
  budget.checkTextSize((remembered + 1) * sizeof(GroupRecord));
}

}  // namespace quorvane::detail
