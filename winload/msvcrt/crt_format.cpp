/*
 * Builds the output in one walk over the format: plain characters are copied, and a directive is
 * parsed into a Directive, from which those that print a value are rebuilt for glibc's snprintf.
 * What glibc does differently is settled around that call: size prefixes are translated, strings
 * narrowed beforehand and exponents widened afterwards. The helpers take the va_list by reference
 * because they consume arguments from one shared list, so they have to run in the order of the
 * format.
 */
#include "winload/msvcrt/crt_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "winload/loader/win32_types.h"
#include "winload/win32/wide_text.h"

namespace winload {

namespace {

// longInt matters only to strings, where it selects a wide argument; integer() reads a longInt as
// a plain 32-bit int.
enum class Size { normal, shortInt, longInt, int64 };

struct Directive {
  std::string flags;
  // -1 means not given, for the precision too, and glibcDirective then leaves the part out. A
  // precision of 0 is a real value and is kept.
  int width = -1;
  int precision = -1;
  Size size = Size::normal;
  char conversion = 0;
};

// Parses the part after '%'; false when the format ends inside it.
bool parseDirective(const char*& p, va_list& arguments, Directive& directive) {
  while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) directive.flags.push_back(*p++);
  if (*p == '*') {
    directive.width = va_arg(arguments, int);
    // A negative width from the argument list means left-justified: -8 becomes the flag '-' and
    // the width 8.
    if (directive.width < 0) {
      directive.flags.push_back('-');
      directive.width = -directive.width;
    }
    ++p;
  } else {
    // The first digit replaces the -1 and later ones shift it: "12" gives 1, then 1 * 10 + 2.
    while (*p >= '0' && *p <= '9')
      directive.width = (directive.width < 0 ? 0 : directive.width * 10) + (*p++ - '0');
  }
  if (*p == '.') {
    ++p;
    // A dot with no digits after it counts as precision 0.
    directive.precision = 0;
    if (*p == '*') {
      // A negative precision stays negative, so it is treated as not given.
      directive.precision = va_arg(arguments, int);
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') directive.precision = directive.precision * 10 + (*p++ - '0');
    }
  }
  // The three-character prefixes are tested before the lone 'I' below, which would otherwise take
  // their first letter and leave the digits as the conversion. "I32" keeps Size::normal, since an
  // int has 32 bits already.
  if (std::strncmp(p, "I64", 3) == 0) {
    directive.size = Size::int64;
    p += 3;
  } else if (std::strncmp(p, "I32", 3) == 0) {
    p += 3;
  } else if (std::strncmp(p, "ll", 2) == 0) {
    directive.size = Size::int64;
    p += 2;
  } else if (*p == 'h') {
    directive.size = Size::shortInt;
    ++p;
  } else if (*p == 'l' || *p == 'I' || *p == 'L' || *p == 'w') {
    directive.size = *p == 'L' ? Size::int64 : Size::longInt;
    ++p;
  }
  if (*p == '\0') return false;
  directive.conversion = *p++;
  return true;
}

// For example, "%-8.3I64d" arrives as flags "-", width 8, precision 3 and length "ll", and leaves
// as "%-8.3lld".
std::string glibcDirective(const Directive& directive, const char* length, char conversion) {
  std::string text = "%" + directive.flags;
  if (directive.width >= 0) text += std::to_string(directive.width);
  if (directive.precision >= 0) text += "." + std::to_string(directive.precision);
  return text + length + conversion;
}

template <typename T>
std::string formatted(const std::string& glibc, T value) {
  // The first call only measures. The result excludes the terminator, so the buffer gets one byte
  // more and is cut back after the second call: 42 under "%5d" measures 5 and is written into 6.
  // Because the length comes from snprintf, a zero byte printed by "%c" survives.
  const int size = std::snprintf(nullptr, 0, glibc.c_str(), value);
  if (size < 0) return std::string();
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), glibc.c_str(), value);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// "1e+05" becomes "1e+005": msvcrt writes at least three exponent digits.
std::string withThreeDigitExponent(std::string text) {
  const std::size_t e = text.find_first_of("eE");
  // Text without an exponent, such as what "%g" makes of 100 or an infinity, goes back unchanged.
  // The 2 steps over the 'e' and its sign.
  if (e == std::string::npos || e + 2 >= text.size()) return text;
  std::size_t digits = e + 2;
  std::size_t end = digits;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // With "  1e+05", two digits are found, one zero is inserted and one leading space removed,
  // which gives " 1e+005", still seven characters.
  if (end - digits < 3) {
    text.insert(digits, 3 - (end - digits), '0');
    // Keep the field width: take the added zeros out of leading padding.
    for (std::size_t added = 3 - (end - digits); added > 0 && !text.empty() && text[0] == ' ';
         --added) {
      text.erase(0, 1);
    }
  }
  return text;
}

// The argument must be fetched with its true size, or the ones after it would be read from the
// wrong place: eight bytes for int64, one int for everything else.
std::string integer(const Directive& directive, va_list& arguments) {
  const bool isSigned = directive.conversion == 'd' || directive.conversion == 'i';
  if (directive.size == Size::int64) {
    return isSigned ? formatted(glibcDirective(directive, "ll", directive.conversion),
                                va_arg(arguments, long long))
                    : formatted(glibcDirective(directive, "ll", directive.conversion),
                                va_arg(arguments, unsigned long long));
  }
  const int value = va_arg(arguments, int);
  // A short arrives promoted to int, so it is cut down again before printing: 65535 prints as -1
  // under "%hd" and as 65535 under "%hu".
  if (directive.size == Size::shortInt) {
    return isSigned ? formatted(glibcDirective(directive, "", directive.conversion),
                                static_cast<int>(static_cast<short>(value)))
                    : formatted(glibcDirective(directive, "", directive.conversion),
                                static_cast<unsigned>(static_cast<unsigned short>(value)));
  }
  return isSigned ? formatted(glibcDirective(directive, "", directive.conversion), value)
                  : formatted(glibcDirective(directive, "", directive.conversion),
                              static_cast<unsigned>(value));
}

std::string text(const Directive& directive, va_list& arguments) {
  // "%S" is wide unless prefixed with 'h'; "%s" is narrow unless a prefix made it longInt, as 'l'
  // and 'w' do.
  const bool wide = directive.conversion == 'S' ? directive.size != Size::shortInt
                                                : directive.size == Size::longInt;
  std::string bytes;
  if (wide) {
    const auto* value = va_arg(arguments, const WCHAR*);
    bytes = value == nullptr ? "(null)" : narrowed(value);
  } else {
    const char* value = va_arg(arguments, const char*);
    bytes = value == nullptr ? "(null)" : value;
  }
  // Passing the bytes through "%s" applies the width and precision, to the "(null)" text as well:
  // "%.3s" of "hello" gives "hel".
  return formatted(glibcDirective(directive, "", 's'), bytes.c_str());
}

}  // namespace

// Appends to out without clearing it. When the format ends inside a directive, the result is false
// and out keeps what was produced before it.
bool formatCrt(const char* format, va_list original, std::string& out) {
  va_list arguments;
  va_copy(arguments, original);
  bool valid = true;
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    ++p;
    if (*p == '%') {
      out.push_back(*p++);
      continue;
    }
    Directive directive;
    if (!parseDirective(p, arguments, directive)) {
      valid = false;
      break;
    }
    switch (directive.conversion) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': out += integer(directive, arguments); break;
      case 'c':
      case 'C':
        out += formatted(glibcDirective(directive, "", 'c'), va_arg(arguments, int) & 0xFF);
        break;
      case 's':
      case 'S': out += text(directive, arguments); break;
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        out += withThreeDigitExponent(formatted(glibcDirective(directive, "", directive.conversion),
                                                va_arg(arguments, double)));
        break;
      case 'f':
        out += formatted(glibcDirective(directive, "", 'f'), va_arg(arguments, double));
        break;
      case 'p': {
        // A fresh Directive replaces the parsed one, so flags and width written in the format have
        // no effect on "%p": 0x1A2B prints as 00001A2B.
        Directive pointer;
        pointer.flags = "0";
        pointer.width = 8;
        out += formatted(glibcDirective(pointer, "", 'X'), va_arg(arguments, unsigned));
        break;
      }
      // Prints nothing; it stores the number of bytes in out so far.
      case 'n': *va_arg(arguments, int*) = static_cast<int>(out.size()); break;
      default:
        out.push_back(directive.conversion);  // msvcrt prints an unknown conversion as itself
        break;
    }
  }
  va_end(arguments);
  return valid;
}

}  // namespace winload
