// What one rule does to the text, and the text it needs in order to act.
#pragma once

#include <optional>
#include <string>

#include "base/work_budget.h"
#include "rules/rule_observer.h"
#include "rules/rule_table.h"

namespace quorvane {

// Applies one rule to the whole text, charging the budget for the bytes it
// reads. True when the text may have changed. `spare` is a buffer for the
// rewritten text (see replaceOccurrences).
bool applyRule(std::string& text, const RewriteRule& rule, WorkBudget& budget, std::string& spare,
               RuleObserver* observer = nullptr);

// A text that must occur in the text, with A-Z folded, for the rule to act
// at all: the source, or the macro name followed by "(". Nothing for a rule
// that never acts (an empty replacement source, a Pattern rule, an unknown
// kind).
std::optional<std::string> actingKey(const RewriteRule& rule);

}  // namespace quorvane
