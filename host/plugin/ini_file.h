// The ini file "quorvane.ini" beside the library: it holds the log directory
// and nothing else, written as its bytes with no line end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/plugin/plugin_state.h"

namespace quorvane {

inline constexpr const char* defaultLogDirectory = "C:\\avslog";
// The longest log directory the ini file yields; a longer first word is cut.
inline constexpr std::size_t maxIniWordLength = 2047;

// The folder of a file name: everything before its last "\", or the empty
// text when there is none.
std::string directoryOf(std::string_view fileName);

// The library directory followed by "\quorvane.ini".
std::string iniFilePath(const PluginState& state);

// The first word of the ini text: leading whitespace skipped, ended by the
// next space, tab, CR, LF, vertical tab or form feed, at most
// maxIniWordLength bytes. Empty when the text holds no word.
std::string firstWord(std::string_view text);

// The log directory the ini file names, or defaultLogDirectory when the file
// cannot be read or holds no word.
std::string readLogDirectoryFromIni(const PluginState& state);

// Writes the log directory into the ini file; a file that cannot be opened
// is left as it is, without a message.
void writeLogDirectoryToIni(const PluginState& state);

}  // namespace quorvane
