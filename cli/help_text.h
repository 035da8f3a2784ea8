// What `quorvane help` and --help print.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::cli {

// The tool's help for `command` (translate or check), or for the whole
// tool when it is empty.
std::string helpText(std::string_view command);

}  // namespace quorvane::cli
