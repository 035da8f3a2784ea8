// The words the statement translator writes around the code it translates.
#pragma once

#include <string_view>

namespace quorvane::detail {

// Opens the host's assignment call: target "," value ")".
inline constexpr std::string_view assignOpen = "assign(";
// Ends each statement of the Linear and Assign forms, and parts the
// statements of the outermost level in the Exec and Plus forms.
inline constexpr std::string_view statementEnd = ";\r\n";
// Parts the statements of a nested block in the Plus form, before the
// indent of its depth.
inline constexpr std::string_view plusBreak = "+\r\n";

}  // namespace quorvane::detail
