// How the plug-in shows what the translation noticed about a piece of code:
// as lines on the settings page, and in a file beside the code logger's log
// file. Only text is made here; the compile entry stores it and the page
// shows it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"

namespace quorvane {

// The names the plug-in gives the texts of one translation, for the
// diagnostics to say where they point.
inline constexpr std::string_view codeFileName = "code";
// The global code of the n-th instance (in address order, from 1).
std::string globalCodeFileName(std::size_t n);

// How the page calls a code box: its first line with anything but blanks
// in it, trimmed, control bytes shown as "?", cut to `maxBoxNameLength`
// bytes with "..." after; "(blank)" when the box holds no such line.
inline constexpr std::size_t maxBoxNameLength = 40;
std::string codeBoxName(std::string_view code);

// One line per diagnostic for the page, in their order:
//   [box name] LINE:COL: warning: MESSAGE
// with "FILE:" before LINE when the diagnostic points into a global code or
// an included file. A line is cut to `maxPageLineLength` bytes.
inline constexpr std::size_t maxPageLineLength = 300;
std::vector<std::string> pageLines(std::string_view boxName,
                                   const std::vector<Diagnostic>& diagnostics);

// The diagnostics file of a logged piece, as a compiler writes them, with
// the log file's own name for the code (the log file holds the code as the
// host handed it, so its lines and columns are the code's):
//   comp01part1.log:LINE:COL: warning: MESSAGE [-WNAME]
//   comp01part1.log:LINE:COL: note: HINT
// Lines end with CR LF. Empty when there are none.
std::string diagnosticsFileText(const std::vector<Diagnostic>& diagnostics,
                                std::string_view logFileName);

// The diagnostics file beside a log file: "...\comp01part1.log" becomes
// "...\comp01part1.diagnostics.txt".
std::string diagnosticsFilePath(std::string_view logFilePath);

}  // namespace quorvane
