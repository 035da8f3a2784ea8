#include "base/markers.h"

#include "base/text_utils.h"

namespace quorvane::markers {

std::size_t maskedSize(std::string_view text) {
  std::size_t size = text.size();
  for (char c : text) {
    if (c == '=') size += maskedEquals.size() - 1;
    if (c == ';') size += maskedSemicolon.size() - 1;
  }
  return size;
}

void appendMasked(std::string& out, std::string_view text) {
  // The four masking passes insert nothing that a later pass looks for, so
  // one pass over the bytes gives the same text.
  out.reserve(out.size() + text.size() + text.size() / 4);
  for (char c : text) {
    switch (c) {
      case '=': out.append(maskedEquals); break;
      case ';': out.append(maskedSemicolon); break;
      case '(': out.push_back('['); break;
      case ')': out.push_back(']'); break;
      default: out.push_back(c); break;
    }
  }
}

void unmaskAll(std::string& text) {
  replaceAll(text, maskedEquals, "=");
  replaceAll(text, maskedSemicolon, ";");
  // Byte for byte, so the text is rewritten where it lies; every byte is
  // stored, chosen without a branch, which lets the compiler do many at once.
  for (char& c : text) c = c == '[' ? '(' : c == ']' ? ')' : c;
}

}  // namespace quorvane::markers
