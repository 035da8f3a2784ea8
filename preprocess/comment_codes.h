// Comment codes: line comments of the form //$key=value that set the options
// of one translation or add a rewrite rule, and //$doautoclipboard.
#pragma once

#include <string_view>

#include "translate/translation_options.h"

namespace quorvane {

// `comment` is the text after "//" up to, not including, the CR LF that ends
// the line. Anything that is not a known comment code changes nothing.
void applyCommentCode(TranslationOptions& options, std::string_view comment);

}  // namespace quorvane
