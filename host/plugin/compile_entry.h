// The entry that every compile request of the host reaches, and the one
// piece of process-wide state the translator needs in the host: the flag
// that admits one translation at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace quorvane {

// The text a translation yields when another one is still running.
inline constexpr std::string_view translatorBusyText = "error: translator busy";

// Set while a translation runs; tested and set in one atomic step, cleared
// only by the translation that set it.
inline std::atomic_flag translatorBusy = ATOMIC_FLAG_INIT;

// Set when the last translation met the comment code "$doautoclipboard";
// nothing acts on it.
inline std::atomic<bool> autoClipboardRequested{false};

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
