// What a "#" line does that its author may not expect, reported at the
// line's place. Called by the directive handler only with diagnostics.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "preprocess/included_file.h"
#include "preprocess/preprocessing.h"

namespace quorvane {

// A #define whose name holds "(": its parameter list must close with the
// name, which a space inside it cuts short.
void checkMacroHead(std::string_view head, Preprocessing& preprocessing);

// A #define, `parts` its line cut at its first two spaces: a tab or a
// second space where one space belongs, or a comment in its text.
void checkDefine(const std::vector<std::string>& parts, Preprocessing& preprocessing);

// An #include and what came of it.
void checkInclude(std::string_view name, const IncludedFile& file, Preprocessing& preprocessing);

// A "#" line that is neither #define nor #include; `parts` are the line cut
// at its first two spaces.
void checkUnknownDirective(std::string_view directive, const std::vector<std::string>& parts,
                           Preprocessing& preprocessing);

}  // namespace quorvane
