// The entry that every compile request of the host reaches. One
// translation runs at a time: the state's busy flag admits it.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

// The text a translation yields when another one is still running.
inline constexpr std::string_view translatorBusyText = "error: translator busy";

// Returns the text the host should compile in place of `code`: null for a
// null code, `code` itself when translation is off or the code is left
// untranslated ("//$notrans"), else a buffer of its own holding the
// translation, or the busy text when another translation runs. Logs the
// untranslated code first when logging is on. Never throws.
const char* translateForCompile(std::uint32_t context, const char* code);

// Frees what translateForCompile returned for `hostCode` once the host's
// compile call is over; does nothing when it handed back the host's own
// text. Each result must be released exactly once, by the call it served.
void releaseCompileBuffer(const char* result, const char* hostCode);

}  // namespace quorvane
