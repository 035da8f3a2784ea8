// Writes every piece of code the host compiles, untranslated, to a numbered
// file in the log directory: "<logDirectory>\comp<NN>part<P>.log".
//
// The component number tells the compiling components (the host's compile
// contexts) apart, counted from 1 in the order they first appear; the part
// number counts 1 to 4 and round again over the pieces one component
// compiles in a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/plugin/plugin_state.h"

namespace quorvane {

// Logs one piece into state.logDirectory, numbered by state.logNumbering,
// and returns the path of the file written, or the empty text when none
// was. Switches logging off, with a message to the user, when the log
// directory can be neither used nor created.
std::string logCodePiece(PluginState& state, std::uint32_t context, const char* code);

// The longest log-file path, in bytes, that the logger writes to. A piece
// whose path would be longer is not written: a shortened name could be some
// other file.
inline constexpr std::size_t maxLogPathLength = 199;

// The log file of a piece, or the empty text when the path would be longer
// than maxLogPathLength.
std::string logFilePath(const std::string& directory, int component, int part);

// The code as Windows writes it in text mode: each LF as CR LF.
std::string withTextModeLineEnds(const char* code);

inline constexpr const char* logDirectoryError =
    "Could not create log directory, deactivating Code Logger.";
inline constexpr const char* logDirectoryErrorCaption = "Code Logger Error";

}  // namespace quorvane
