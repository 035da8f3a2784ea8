// The translation driver: global code in front, preprocessing, rules, the
// statement translator, and the finishing passes, one translation at a time.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "translate/translation_options.h"

namespace quorvane {

// The text a translation yields when another one is still running.
inline constexpr std::string_view busyText = "error: translator busy";
// The text a translation yields when it could not finish (out of memory, for
// instance); like every error text it is code the host's compiler rejects.
inline constexpr std::string_view failureText = "error: translation failed";

// Set while a translation runs; tested and set in one atomic step.
inline std::atomic_flag translatorBusy = ATOMIC_FLAG_INIT;
// Set by the comment code "$doautoclipboard"; cleared by every translation.
inline std::atomic<bool> autoClipboardRequested{false};

// Translates one piece of code with the global code of every instance in
// front of it. Never throws.
std::string translateCode(std::string_view code, TranslationMode mode, bool transFirst);

}  // namespace quorvane
