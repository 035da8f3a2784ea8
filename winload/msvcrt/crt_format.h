// msvcrt's printf formatting, which differs from C99's where the DLL's
// runtime may see it: "%p" is eight upper-case hex digits without "0x", the
// exponent of "%e" and "%g" has at least three digits, "%s" of null prints
// "(null)", "I64"/"I32"/"I" size prefixes, and "%S" takes a wide string.
#pragma once

#include <cstdarg>
#include <string>

namespace winload {

// The formatted text, or false for a format msvcrt would refuse.
bool formatCrt(const char* format, va_list arguments, std::string& out);

}  // namespace winload
