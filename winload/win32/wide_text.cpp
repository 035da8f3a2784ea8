#include "winload/win32/wide_text.h"

namespace winload {

std::string narrowed(const WCHAR* text) {
  std::string bytes;
  if (text == nullptr) return bytes;
  for (; *text != 0; ++text) bytes.push_back(*text < 256 ? static_cast<char>(*text) : '?');
  return bytes;
}

std::size_t wideLength(const WCHAR* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace winload
