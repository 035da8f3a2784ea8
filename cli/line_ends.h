// The host's edit boxes hand over zero-terminated CR LF text; files written
// elsewhere often have bare LF line ends, and a terminal or diff reads LF
// best. A text is copied only when it grows: one that needs no change, and
// every conversion to LF, work in place.
#pragma once

#include <string>

namespace quorvane::cli {

// The bytes of a file as the host would hand them over: unless `raw`, every
// LF not preceded by CR as CR LF. A zero byte stays: the translation ends
// the text there, as the host does, and says so in a diagnostic.
void toHostText(std::string& bytes, bool raw);

// Every CR LF becomes LF; a lone CR stays.
void toLfLineEnds(std::string& text);

}  // namespace quorvane::cli
