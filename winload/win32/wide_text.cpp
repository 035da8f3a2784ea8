/*
 * Converts between 16-bit characters and bytes. Both Windows-1252 directions read the same
 * 32-entry table, so a byte turned into a character comes back as the same byte; narrowed does not
 * consult it.
 */
#include "winload/win32/wide_text.h"

namespace winload {

namespace {

// Windows-1252's characters for the bytes 0x80 to 0x9F.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string narrowed(const WCHAR* text) {
  std::string bytes;
  if (text == nullptr) return bytes;
  for (; *text != 0; ++text) bytes.push_back(*text < 256 ? static_cast<char>(*text) : '?');
  return bytes;
}

// Counts 16-bit units without the closing zero; unlike narrowed, it needs a text that is not null.
std::size_t wideLength(const WCHAR* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

char16_t fromWindows1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : byte;
}

bool toWindows1252(char16_t character, char& byte) {
  if (character < 0x80 || (character >= 0xA0 && character < 0x100)) {
    byte = static_cast<char>(character);
    return true;
  }
  // The rest is looked up: 0x20AC is entry 0 and gives 0x80, while 0x0080 is in no entry and has
  // no byte.
  for (int i = 0; i < 32; ++i) {
    if (windows1252High[i] == character) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

}  // namespace winload
