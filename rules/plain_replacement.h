// Plain text replacement for the CaseSensitive and IgnoreCase rules.
#pragma once

#include <string>
#include <string_view>

#include "base/substring_search.h"
#include "base/work_budget.h"

namespace quorvane {

// Both replace every occurrence of `from` by `to`, left to right without
// overlap; inserted text is never searched again. An empty `from` leaves the
// text unchanged. Both charge the budget for each replacement and throw
// BoundExceeded rather than build a larger text than it allows. True when
// anything was replaced. `spare` is the buffer the result is built in (see
// replaceOccurrences).

// Byte for byte, exactly as replaceAll.
bool replaceExactly(std::string& text, std::string_view from, std::string_view to,
                    WorkBudget& budget, std::string& spare, RewriteObserver* observer = nullptr);

// With A-Z folded to a-z for the comparison. The text outside the hits and
// `to` keep their own case.
bool replaceIgnoringCase(std::string& text, std::string_view from, std::string_view to,
                         WorkBudget& budget, std::string& spare,
                         RewriteObserver* observer = nullptr);

}  // namespace quorvane
