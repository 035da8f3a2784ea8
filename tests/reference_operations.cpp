/*
 * Gives tests plain text-in, text-out forms of single translator steps. Some are worked out here
 * by simple scans and joins, so they can serve as a yardstick; the others build the budget, walk
 * and output that the product's own functions need and return what those write. Nothing is kept
 * between calls: each one that needs a budget makes a fresh one.
 */
#include "reference_operations.h"

#include <utility>

#include "base/markers.h"
#include "base/text_utils.h"
#include "base/work_budget.h"
#include "translate/statements/block_translator.h"
#include "translate/statements/nesting.h"
#include "translate/statements/sequence_chaining.h"

namespace quorvane::testing {

std::size_t findClosingParen(std::string_view text) {
  long depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      if (--depth == 0) return i;
    }
  }
  return notFound;
}

std::vector<std::string> splitStatements(std::string_view code) {
  // The added ";" ends the last statement too, so "a;b" gives "a" and "b", "a;" gives "a" and an
  // empty one, and empty code gives one empty statement.
  const std::string block = std::string(code) + ";";
  std::vector<std::string> statements;
  long depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block[i] == '(') ++depth;
    if (block[i] == ')') --depth;
    if (block[i] == ';' && depth == 0) {
      statements.push_back(block.substr(start, i - start));
      start = i + 1;
    }
  }
  // Only the final count decides: cuts already made are thrown away when it is not zero.
  if (depth == 0) return statements;
  std::string marker;
  markers::unbalancedBlock(depth).appendCarrying(marker, block);
  return {marker};
}

std::string translateGroups(std::string_view statement, int depth, TranslationMode mode,
                            int nestingBound) {
  TranslationBounds bounds;
  bounds.nesting = nestingBound;
  WorkBudget budget(bounds);
  detail::Output out;
  detail::Walk walk(budget, nestingBound);
  detail::translateGroupsInto(out, walk, statement, depth, mode, 0, false);
  return std::move(out).take();
}

std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           int nestingBound) {
  TranslationBounds bounds;
  bounds.nesting = nestingBound;
  WorkBudget budget(bounds);
  return quorvane::translateBlock(code, depth, mode, nested, budget);
}

// Seven elements become two exec3 groups and the seventh alone, so a caller repeats the pass until
// one is left. An empty list stays empty.
void chainPass(std::vector<std::string>& list) {
  std::vector<std::string> grouped;
  std::size_t i = 0;
  for (; i + 3 <= list.size(); i += 3) {
    grouped.push_back("exec3(" + list[i] + "," + list[i + 1] + "," + list[i + 2] + ")");
  }
  if (list.size() - i == 2) {
    grouped.push_back("exec2(" + list[i] + "," + list[i + 1] + ")");
  } else if (list.size() - i == 1) {
    grouped.push_back(std::move(list[i]));
  }
  list.swap(grouped);
}

std::string chainToOne(const std::vector<std::string>& list) {
  // The writer is given the count up front, and begin and end must enclose each element in index
  // order.
  const SequenceChainWriter writer(list.size());
  detail::Output out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    writer.begin(i, out);
    out.append(list[i]);
    writer.end(i, out);
  }
  return std::move(out).take();
}

}  // namespace quorvane::testing
