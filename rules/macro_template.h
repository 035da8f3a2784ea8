// A function-like macro taken apart once per application of its rule: the
// name that starts a call, the parameters, and the body cut at every use of
// a parameter, with the "##" pasting marks already resolved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_utils.h"
#include "base/work_budget.h"

namespace quorvane {

struct MacroPiece {
  std::string literal;    // body text in front of the use
  std::size_t parameter;  // which argument goes in after it
};

struct MacroTemplate {
  std::string name;                     // a call is the name followed at once by "("
  std::vector<std::string> parameters;  // trimmed; never empty (at least one, maybe "")
  std::vector<MacroPiece> pieces;       // in body order
  std::string tail;                     // body text after the last use
};

// The name in a macro head: everything before its first "(", or the whole
// head when it has none.
std::string_view macroName(std::string_view head);

// `head` is the rule's source, "NAME(a,b)"; `body` its replacement. Costs
// time linear in the head and the body, whatever the number of parameters,
// and charges the budget for what it reads.
MacroTemplate buildMacroTemplate(std::string_view head, std::string_view body, WorkBudget& budget);

}  // namespace quorvane
