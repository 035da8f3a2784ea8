// The host's edit boxes hand over CR LF text; files written elsewhere often
// have bare LF line ends.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::cli {

// Every LF not preceded by CR becomes CR LF; everything else is kept.
std::string toHostLineEnds(std::string_view text);

}  // namespace quorvane::cli
