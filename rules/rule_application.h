// Runs every rule of the rule table over the preprocessed text.
#pragma once

#include <string>

namespace quorvane {

void applyRules(std::string& text);

}  // namespace quorvane
