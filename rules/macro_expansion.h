// Expansion of the calls of one function-like macro.
#pragma once

#include <string>
#include <string_view>

#include "base/work_budget.h"
#include "rules/rule_observer.h"

namespace quorvane {

// Replaces every call `NAME(arguments)` of the macro with head `head` (its
// rule's source) and body `body` in `text`, left to right. A call whose
// argument count differs from the parameter count stays as it is; a call
// that never closes ends the expansion, leaving the rest of the text as it
// was. Expanded text is never searched again. Charges the budget for every
// byte it reads and throws BoundExceeded rather than read more or build a
// larger text than it allows. True when at least one call was expanded. The
// result is built in `spare` (see replaceOccurrences).
bool expandMacroCalls(std::string& text, std::string_view head, std::string_view body,
                      WorkBudget& budget, std::string& spare, RuleObserver* observer = nullptr);

}  // namespace quorvane
