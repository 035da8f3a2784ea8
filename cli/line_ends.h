// The host's edit boxes hand over zero-terminated CR LF text; files written
// elsewhere often have bare LF line ends, and a terminal or diff reads LF
// best. Both conversions work in place, so an 8 MB text is never copied.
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
