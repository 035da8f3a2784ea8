// The shared state of one statement translation, and the recursion that
// walks it.
//
// The translator recurses once per parenthesis level and once per chained
// assignment. Both count against one nesting level so that any input, however
// deep, translates on a small stack.
//
// Invariant: translateBlockInto and translateGroupsInto never recurse more
// than `nestingBound` + 1 times; a block met beyond that level is written as
// "NESTING[<nestingBound>]->" + masked block + "<-NESTING", which the host's
// compiler rejects like the BRACKETS markers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/translation_options.h"

namespace quorvane::detail {

// The statements of every block on the path from the outermost block to the
// one being translated, each block's above those of the block that holds it.
// One list serves the whole translation, so a block costs no allocation of
// its own once the list has grown.
using StatementStack = std::vector<std::string_view>;

struct Walk {
  StatementStack stack;
  int nestingBound;
};

// Each appends its translation to `out`, which is never read before the
// length it had on entry. `level` counts the recursions above this call (0
// for the outermost).
void translateBlockInto(std::string& out, Walk& walk, std::string_view code, int depth,
                        TranslationMode mode, bool nested, int level);
void translateGroupsInto(std::string& out, Walk& walk, std::string_view statement, int depth,
                         TranslationMode mode, int level);

// Pushes the statements of `block`: the block cut at every ";" outside
// parentheses, untrimmed, read as if one ";" followed it. An unbalanced
// block (its count of "(" minus ")" is not zero) is not cut: `marker` is set
// to "BRACKETS[<count>]->" + masked block + ";" + "<-BRACKETS" and is pushed
// as its only statement.
void pushStatements(std::string_view block, StatementStack& stack, std::string& marker);

}  // namespace quorvane::detail
