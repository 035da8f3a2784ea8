// Writes every piece of code the host compiles, untranslated, to a numbered
// file in the log directory.
#pragma once

#include <cstdint>

namespace quorvane {

// Logs one piece; may switch logging off when the directory cannot be made.
void logCodePiece(std::uint32_t context, const char* code);

}  // namespace quorvane
