/*
 * Makes code and messages printable on one line by rewriting control bytes as escapes.
 */
#include "base/diagnostic_text.h"

#include <algorithm>

namespace quorvane {

namespace {

// Where char is signed, bytes from 0x80 up are negative and would pass as below 0x20 without the
// cast.
bool isControlByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0x7f;
}

}  // namespace

void escapeControlBytes(std::string& text) {
  if (std::none_of(text.begin(), text.end(), isControlByte)) return;
  constexpr char hexDigits[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (char byte : text) {
    if (!isControlByte(byte)) {
      escaped.push_back(byte);
    } else if (byte == '\n') {
      escaped += "\\n";
    } else if (byte == '\r') {
      escaped += "\\r";
    } else if (byte == '\t') {
      escaped += "\\t";
    } else {
      const auto value = static_cast<unsigned char>(byte);
      escaped += "\\x";
      escaped.push_back(hexDigits[value >> 4]);
      escaped.push_back(hexDigits[value & 0xf]);
    }
  }
  text.swap(escaped);
}

std::string clippedCode(std::string_view code, std::size_t limit) {
  // The limit counts bytes of code, not of output: 48 ESC bytes pass uncut and become 192
  // characters. Cutting first also means that no escape is split.
  std::string clipped(code.substr(0, limit));
  escapeControlBytes(clipped);
  if (code.size() > limit) clipped += "...";
  return clipped;
}

std::string quotedCode(std::string_view code, std::size_t limit) {
  std::string quoted(1, '\'');
  quoted += clippedCode(code, limit);
  quoted += '\'';
  return quoted;
}

}  // namespace quorvane
