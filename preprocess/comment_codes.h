// Comment codes: line comments of the form //$key=value that set the options
// of one translation or add a rewrite rule, and //$doautoclipboard.
#pragma once

#include <string_view>

#include "base/translation_options.h"
#include "rules/rule_table.h"

namespace quorvane {

// `comment` is the text after "//" up to, not including, the CR LF that ends
// the line. Anything that is not a known comment code changes nothing.
// `at` is where the comment stands, for the rules it adds (known with
// diagnostics only).
void applyCommentCode(TranslationOptions& options, RuleTable& rules, std::string_view comment,
                      Place at = {});

}  // namespace quorvane
