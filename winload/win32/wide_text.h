// Windows' 16-bit wide strings where the loader needs them as bytes.
#pragma once

#include <string>

#include "winload/loader/win32_types.h"

namespace winload {

// The string up to its zero, each character below 256 as one byte and any
// other as '?', as a code page conversion without a mapping does.
std::string narrowed(const WCHAR* text);

std::size_t wideLength(const WCHAR* text);

}  // namespace winload
