// Runs every rule of a table over the preprocessed text.
#pragma once

#include <string>

#include "base/diagnostic_sink.h"
#include "base/work_budget.h"
#include "rules/rewrite_history.h"
#include "rules/rule_table.h"

namespace quorvane {

// Applies the rules in the order they were added, each to the text as the
// rules before it left it. Every rule that acts reads the whole text, and
// is charged for it first; throws BoundExceeded rather than read more or
// build a larger text than the budget allows.
//
// With `history` and `diagnostics` (both or neither): `history` knows the
// places of the text's bytes on entry and follows the rewrites, and what
// the rules do that their authors may not expect is reported.
void applyRules(std::string& text, const RuleTable& rules, WorkBudget& budget,
                RewriteHistory* history = nullptr, DiagnosticSink* diagnostics = nullptr);

}  // namespace quorvane
