// Runs every rule of a table over the preprocessed text.
#pragma once

#include <string>

#include "base/bounds.h"
#include "rules/rule_table.h"

namespace quorvane {

// Applies the rules in the order they were added, each to the text as the
// rules before it left it. Throws BoundExceeded rather than build a text
// larger than the bounds allow.
void applyRules(std::string& text, const RuleTable& rules, const TranslationBounds& bounds);

}  // namespace quorvane
