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

Marker unbalancedBlock(long finalCount) {
  return Marker(bracketsOpen, std::to_string(finalCount), bracketsClose, ";");
}

Marker unclosedGroup() { return Marker(bracketsOpen, "?", bracketsClose); }

Marker nestedTooDeep(int bound) { return Marker(nestingOpen, std::to_string(bound), nestingClose); }

void unmaskAll(std::string& text) {
  replaceAll(text, maskedEquals, "=");
  replaceAll(text, maskedSemicolon, ";");
  // Byte for byte, so the text is rewritten where it lies; every byte is
  // stored, chosen without a branch, which lets the compiler do many at once.
  for (char& c : text) c = c == '[' ? '(' : c == ']' ? ')' : c;
}

}  // namespace quorvane::markers
