// The first stage of every translation: comments, directives and comment codes.
#pragma once

#include <string>

#include "translate/translation_options.h"

namespace quorvane {

// Removes comments, hands directive lines and comment codes to their
// handlers, and leaves divisions in place. Rewrites `text` in place.
void scanComments(TranslationOptions& options, std::string& text);

}  // namespace quorvane
