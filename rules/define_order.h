// A #define whose text uses a name that a #define before it gave: the rules
// act in the order they were defined, so that name stays as it is in what
// the later one makes. Checked once the rules have run, with diagnostics.
#pragma once

#include <vector>

#include "base/diagnostic_context.h"
#include "rules/rule_table.h"

namespace quorvane {

// `acted` tells for each rule whether it changed the text: only the text of
// a rule that acted reaches the translation. Costs time linear in the rules'
// names and texts.
void checkDefineOrder(const RuleTable& rules, const std::vector<bool>& acted,
                      DiagnosticContext& diagnostics);

}  // namespace quorvane
