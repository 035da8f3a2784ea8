// The entry that every compile request of the host reaches.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

// True when the code begins with the 10 bytes "//$notrans": such a code box
// is compiled as it stands.
bool beginsWithNotrans(std::string_view code);

// Returns the text the host should compile in place of `code`: null for a
// null code, `code` itself when translation is off or the code begins with
// "//$notrans", else a buffer of its own holding the translation. Logs the
// untranslated code first when logging is on. Never throws.
const char* translateForCompile(std::uint32_t context, const char* code);

// Frees what translateForCompile returned for `hostCode` once the host's
// compile call is over; does nothing when it handed back the host's own
// text. Each result must be released exactly once, by the call it served.
void releaseCompileBuffer(const char* result, const char* hostCode);

}  // namespace quorvane
