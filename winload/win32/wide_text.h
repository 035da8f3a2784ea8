// Windows' 16-bit wide strings where the loader needs them as bytes, and
// Windows-1252, the active code page here, both ways.
#pragma once

#include <string>

#include "winload/loader/win32_types.h"

namespace winload {

// The string up to its zero, each character below 256 as one byte and any
// other as '?', as a code page conversion without a mapping does.
std::string narrowed(const WCHAR* text);

std::size_t wideLength(const WCHAR* text);

// A Windows-1252 byte as its character; the five bytes the code page leaves
// unused map to the same code point, as Windows maps them.
char16_t fromWindows1252(unsigned char byte);
// The byte of a character in Windows-1252, or false when it has none.
bool toWindows1252(char16_t character, char& byte);

}  // namespace winload
