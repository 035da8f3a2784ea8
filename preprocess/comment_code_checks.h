// What a line comment that is, or looks like, a comment code does that its
// author may not expect. Called by the comment scanner only with
// diagnostics; reports at preprocessing.linePlace.
#pragma once

#include <string_view>

#include "preprocess/preprocessing.h"

namespace quorvane {

// `comment` is the text after "//" up to, not including, its line end.
void checkCommentCode(std::string_view comment, Preprocessing& preprocessing);

}  // namespace quorvane
