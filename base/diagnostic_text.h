// Text a diagnostic shows: code quoted in a message is short and holds no
// control bytes, so no code can forge a line of the tool's output or send
// its terminal an escape sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// Replaces every byte below 0x20 and 0x7F (DEL) by a printable escape: "\n",
// "\r", "\t", else "\xNN" (ESC is "\x1b"). Other bytes, 0x80 and up
// included, stay as they are.
void escapeControlBytes(std::string& text);

// `code` escaped, and cut after `limit` bytes with "..." after it.
std::string clippedCode(std::string_view code, std::size_t limit = 48);
// The same between single quotes.
std::string quotedCode(std::string_view code, std::size_t limit = 48);

}  // namespace quorvane
