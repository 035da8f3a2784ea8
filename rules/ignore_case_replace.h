// Replacement that matches ASCII letters in either case.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Replaces every occurrence of `from`, compared with A-Z folded to a-z, by
// `to`, left to right without overlap; inserted text is never searched
// again. The text outside the hits and `to` keep their own case. An empty
// `from` leaves the text unchanged.
void replaceAllIgnoringCase(std::string& text, std::string_view from, std::string_view to);

}  // namespace quorvane
