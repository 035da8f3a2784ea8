// The statement translator: one block of extended syntax in, the host's
// expression language out, in the form the mode asks for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/bounds.h"
#include "base/translation_options.h"
#include "base/work_budget.h"

namespace quorvane {

// Translates a block of statements. `depth` is the parenthesis level (it
// only indents the Plus form); `nested` is true for group arguments and
// chained values, and for the outermost block when "Translate first level"
// is on. A mode outside the four known values gives the Exec form. A block
// nested deeper than `nestingBound` becomes a NESTING marker.
std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           int nestingBound = TranslationBounds{}.nesting);

// The same within a translation's budget, whose bounds give the nesting
// bound. Throws BoundExceeded before it would pass the budget.
std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested,
                           WorkBudget& budget);

// The elements with `separator` between each two neighbours.
std::string joinWith(const std::vector<std::string>& list, std::string_view separator);

}  // namespace quorvane
