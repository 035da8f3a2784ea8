// Reading a file "as text" the way the Windows C runtime's text mode does,
// done here so that every build reads the same bytes from the same file.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Each CR LF pair becomes LF; a CR that no LF follows stays; a 0x1A byte
// (Ctrl-Z) ends the contents, and so does a zero byte: the host takes its
// code as zero-terminated text, where a zero byte would silently cut off
// everything after it, the rest of the code box included. Every other byte
// passes unchanged.
std::string fromTextMode(std::string_view bytes);

}  // namespace quorvane
