// The translator's grammar: cutting a block into statements, translating the
// parenthesis groups of one statement, and the error markers that carry
// malformed code to the host's compiler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/bounds.h"
#include "base/translation_options.h"

namespace quorvane {

// The statements of a block, cut at every ";" outside parentheses, untrimmed.
// An unbalanced block is not cut: the list then holds only the marker
// "BRACKETS[<final count>]->" + masked block + ";" + "<-BRACKETS".
std::vector<std::string> splitStatements(std::string_view code);

// The statement with each parenthesis group translated: every argument is
// translated as a nested block one level deeper. Only the first group uses
// `mode`; later groups use Exec. A group that never closes turns the rest of
// the statement into "BRACKETS[?]->" + masked rest + "<-BRACKETS".
std::string translateGroups(std::string_view statement, int depth, TranslationMode mode,
                            int nestingBound = TranslationBounds{}.nesting);

}  // namespace quorvane
