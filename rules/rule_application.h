// Runs every rule of a table over the preprocessed text.
#pragma once

#include <string>

#include "base/diagnostic_context.h"
#include "base/work_budget.h"
#include "rules/rule_table.h"

namespace quorvane {

// Applies the rules in the order they were added, each to the text as the
// rules before it left it. Every rule that acts reads the whole text, and
// is charged for it first; throws BoundExceeded rather than read more or
// build a larger text than the budget allows.
//
// With diagnostics, their places, which know the text's bytes on entry,
// follow the rewrites, and what the rules do that their authors may not
// expect is reported.
void applyRules(std::string& text, const RuleTable& rules, WorkBudget& budget,
                DiagnosticContext* diagnostics = nullptr);
// The same, building each rewritten text in `spare`, whose memory a stage
// before was done with; `spare` ends up holding anything.
void applyRules(std::string& text, const RuleTable& rules, WorkBudget& budget, std::string& spare,
                DiagnosticContext* diagnostics);

}  // namespace quorvane
