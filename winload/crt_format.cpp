/*
 * Renders a printf format the way msvcrt does, on top of the host's snprintf. formatCrt copies
 * plain characters and, at each '%', has parseSpec turn the msvcrt syntax into a Spec; a helper
 * then takes the value from the argument list, and glibcSpec writes an equivalent host format for
 * that one conversion. The argument list is shared by reference, so parsing and reading values
 * must follow the order of the format: a '*' is taken before the value it applies to.
 */
#include "winload/crt_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "winload/wide_text.h"
#include "winload/win32_types.h"

namespace winload {

namespace {

// The argument's size as the format states it. longInt is still 32 bits for integers, as Windows'
// long is; for strings it selects wide characters.
enum class Size { normal, shortInt, longInt, int64 };

struct Spec {
  std::string flags;
  // -1 means not given, for width and precision alike. A precision of 0 is a real request: "%.f"
  // prints no decimals.
  int width = -1;
  int precision = -1;
  Size size = Size::normal;
  char conversion = 0;
};

// Parses the part after '%'; false when the format ends inside it.
bool parseSpec(const char*& p, va_list& arguments, Spec& spec) {
  while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) spec.flags.push_back(*p++);
  if (*p == '*') {
    spec.width = va_arg(arguments, int);
    // A negative width from the arguments means left alignment: -8 becomes the flag '-' and width
    // 8.
    if (spec.width < 0) {
      spec.flags.push_back('-');
      spec.width = -spec.width;
    }
    ++p;
  } else {
    while (*p >= '0' && *p <= '9')
      spec.width = (spec.width < 0 ? 0 : spec.width * 10) + (*p++ - '0');
  }
  if (*p == '.') {
    ++p;
    spec.precision = 0;
    if (*p == '*') {
      // A negative value stays negative, and glibcSpec then leaves the precision out, as C
      // prescribes.
      spec.precision = va_arg(arguments, int);
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
    }
  }
  // The longer prefixes are tested first; otherwise "I64" would be taken for a lone 'I' and "ll"
  // for a lone 'l', leaving the rest to be read as the conversion.
  if (std::strncmp(p, "I64", 3) == 0) {
    spec.size = Size::int64;
    p += 3;
  } else if (std::strncmp(p, "I32", 3) == 0) {
    p += 3;
  } else if (std::strncmp(p, "ll", 2) == 0) {
    spec.size = Size::int64;
    p += 2;
  } else if (*p == 'h') {
    spec.size = Size::shortInt;
    ++p;
  } else if (*p == 'l' || *p == 'I' || *p == 'L' || *p == 'w') {
    spec.size = *p == 'L' ? Size::int64 : Size::longInt;
    ++p;
  }
  if (*p == '\0') return false;
  spec.conversion = *p++;
  return true;
}

// The numbers a '*' supplied are written out, so the host format needs just the value: "%-*I64d"
// with 6 becomes "%-6lld".
std::string glibcSpec(const Spec& spec, const char* length, char conversion) {
  std::string text = "%" + spec.flags;
  if (spec.width >= 0) text += std::to_string(spec.width);
  if (spec.precision >= 0) text += "." + std::to_string(spec.precision);
  return text + length + conversion;
}

template <typename T>
std::string formatted(const std::string& glibc, T value) {
  // The first call only measures. The second needs one byte more for the terminator, which the
  // resize drops again. Going by the size rather than by the terminator also keeps the zero byte
  // of a "%c" given 0.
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
  if (e == std::string::npos || e + 2 >= text.size()) return text;
  std::size_t digits = e + 2;
  std::size_t end = digits;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // With the padding, "  1e+05" becomes " 1e+005", still seven characters. Left-aligned or
  // zero-padded text has no leading spaces to give up and grows instead.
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

std::string integer(const Spec& spec, va_list& arguments) {
  const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
  if (spec.size == Size::int64) {
    return isSigned
               ? formatted(glibcSpec(spec, "ll", spec.conversion), va_arg(arguments, long long))
               : formatted(glibcSpec(spec, "ll", spec.conversion),
                           va_arg(arguments, unsigned long long));
  }
  const int value = va_arg(arguments, int);
  // A short arrives promoted to int, so it is cut back here and needs no length prefix: 70000
  // under "%hu" prints 4464.
  if (spec.size == Size::shortInt) {
    return isSigned ? formatted(glibcSpec(spec, "", spec.conversion),
                                static_cast<int>(static_cast<short>(value)))
                    : formatted(glibcSpec(spec, "", spec.conversion),
                                static_cast<unsigned>(static_cast<unsigned short>(value)));
  }
  return isSigned ? formatted(glibcSpec(spec, "", spec.conversion), value)
                  : formatted(glibcSpec(spec, "", spec.conversion), static_cast<unsigned>(value));
}

std::string text(const Spec& spec, va_list& arguments) {
  // 'S' is wide unless 'h' precedes it; 's' is narrow unless 'l', 'w' or a lone 'I' does.
  const bool wide =
      spec.conversion == 'S' ? spec.size != Size::shortInt : spec.size == Size::longInt;
  std::string bytes;
  if (wide) {
    const auto* value = va_arg(arguments, const WCHAR*);
    bytes = value == nullptr ? "(null)" : narrowed(value);
  } else {
    const char* value = va_arg(arguments, const char*);
    bytes = value == nullptr ? "(null)" : value;
  }
  // Width and precision apply to the narrowed bytes, and to "(null)" as well.
  return formatted(glibcSpec(spec, "", 's'), bytes.c_str());
}

}  // namespace

bool formatCrt(const char* format, va_list original, std::string& out) {
  va_list arguments;
  // Work on a copy, so the caller's list is not advanced.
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
    Spec spec;
    if (!parseSpec(p, arguments, spec)) {
      // The text produced before the unfinished conversion stays in `out`.
      valid = false;
      break;
    }
    switch (spec.conversion) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': out += integer(spec, arguments); break;
      case 'c':
      case 'C': out += formatted(glibcSpec(spec, "", 'c'), va_arg(arguments, int) & 0xFF); break;
      case 's':
      case 'S': out += text(spec, arguments); break;
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        out += withThreeDigitExponent(
            formatted(glibcSpec(spec, "", spec.conversion), va_arg(arguments, double)));
        break;
      case 'f': out += formatted(glibcSpec(spec, "", 'f'), va_arg(arguments, double)); break;
      case 'p': {
        // Flags and width from the format are ignored: 0x12AB always prints as "000012AB".
        Spec pointer;
        pointer.flags = "0";
        pointer.width = 8;
        out += formatted(glibcSpec(pointer, "", 'X'), va_arg(arguments, unsigned));
        break;
      }
      case 'n': *va_arg(arguments, int*) = static_cast<int>(out.size()); break;
      default:
        out.push_back(spec.conversion);  // msvcrt prints an unknown conversion as itself
        break;
    }
  }
  va_end(arguments);
  return valid;
}

}  // namespace winload
