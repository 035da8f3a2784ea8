// Reading the file that an #include names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "preprocess/preprocessing.h"

namespace quorvane {

// The contents of the file `name`, read as text (CR LF becomes LF, Ctrl-Z
// or a zero byte ends it). Nothing when the name is not a safe one, the
// translation may include no more files, or the source has no such file,
// or none it may read; each file read counts against the translation's
// bounds.
std::optional<std::string> readIncludedFile(std::string_view name, Preprocessing& preprocessing);

}  // namespace quorvane
