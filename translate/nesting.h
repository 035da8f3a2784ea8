// The translator recurses once per parenthesis level and once per chained
// assignment. Both count against one nesting level so that any input, however
// deep, translates on a small stack.
//
// Invariant: translateBlock and translateGroups never recurse more than
// maxNestingLevel + 1 times; a block met beyond that level is returned as
// "NESTING[<maxNestingLevel>]->" + masked block + "<-NESTING", which the
// host's compiler rejects like the BRACKETS markers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translate/translation_options.h"

namespace quorvane {

inline constexpr int maxNestingLevel = 256;

namespace detail {

// `level` counts the recursions above this call (0 for the outermost).
std::string translateBlockAt(std::string_view code, int depth, TranslationMode mode,
                             bool nested, int level);
std::string translateGroupsAt(std::string_view statement, int depth, TranslationMode mode,
                              int level);

// Statement views into `code`; when the block is unbalanced the list is empty
// and `marker` holds the BRACKETS marker that stands for the whole block.
std::vector<std::string_view> splitStatementViews(std::string_view code, std::string& marker);

}  // namespace detail
}  // namespace quorvane
