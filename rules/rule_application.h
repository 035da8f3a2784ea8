// Runs every rule of the rule table over the preprocessed text.
#pragma once

#include <string>

namespace quorvane {

// Applies the rules in the order they were added, each to the text as the
// rules before it left it. Reads the table and never changes it.
void applyRules(std::string& text);

}  // namespace quorvane
