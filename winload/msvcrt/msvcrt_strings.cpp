// msvcrt's string and memory functions. The byte functions behave as C
// says; wcslen counts Windows' 16-bit characters; strerror has msvcrt's
// texts for msvcrt's errno numbers.
#include <cctype>
#include <climits>
#include <cstring>

#include "winload/loader/win32_types.h"
#include "winload/msvcrt/msvcrt_module.h"

namespace winload::msvcrt {

// The const_cast is needed because C++ gives const input a const result, while C's signature
// returns a plain pointer. Only the low byte of `value` is compared, so 0x141 finds 0x41, and a
// byte that does not occur gives null.
void* CRTAPI memchr(const void* bytes, int value, std::size_t size) {
  return const_cast<void*>(std::memchr(bytes, value, size));
}
// Bytes compare as unsigned, so 0x80 ranks above 0x7F. Only the sign of the result has a meaning;
// callers must not rely on its size.
int CRTAPI memcmp(const void* a, const void* b, std::size_t size) {
  return std::memcmp(a, b, size);
}
// The two ranges must not overlap; memmove below is the one that copes with overlap.
void* CRTAPI memcpy(void* to, const void* from, std::size_t size) {
  return std::memcpy(to, from, size);
}
void* CRTAPI memmove(void* to, const void* from, std::size_t size) {
  return std::memmove(to, from, size);
}
void* CRTAPI memset(void* to, int value, std::size_t size) { return std::memset(to, value, size); }
// The terminator belongs to the searched text, so `c` of 0 gives a pointer to the end of the
// string, not null.
char* CRTAPI strchr(const char* text, int c) { return const_cast<char*>(std::strchr(text, c)); }
int CRTAPI strcmp(const char* a, const char* b) { return std::strcmp(a, b); }
std::size_t CRTAPI strlen(const char* text) { return std::strlen(text); }
// Stops at the first difference, at a shared terminator or after `size` characters, so neither
// text needs a terminator within that length.
int CRTAPI strncmp(const char* a, const char* b, std::size_t size) {
  return std::strncmp(a, b, size);
}

// Counts by hand because the host's own wcslen steps by the host's wchar_t, which need not be 16
// bits wide. The result is in units, not bytes, and a surrogate pair counts as two.
std::size_t CRTAPI wcslen(const WCHAR* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Leading white space, a sign, decimal digits; overflow is undefined in C
// and msvcrt wraps, as this does.
int CRTAPI atoi(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  // The sign is noted before the pointer moves past it. Just one sign is taken: in "+-5" the '-'
  // then stops the digit loop and the result is 0.
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Unsigned, because its overflow is defined to wrap where a signed one is not: "4294967297"
  // comes out as 1.
  unsigned value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<unsigned>(*text++ - '0');
  // Negating in unsigned keeps the wrap as well: "-12" gives 0u - 12 = 0xFFFFFFF4, which as an int
  // is -12. Text without digits gives 0.
  return static_cast<int>(negative ? 0u - value : value);
}

// Digits in lower case, radix 2 to 36.
char* CRTAPI _ultoa(unsigned long value, char* buffer, int radix) {
  // A bad radix leaves the buffer untouched. No size is passed, so the caller must provide room
  // for the longest result in its radix plus the terminator.
  if (buffer == nullptr || radix < 2 || radix > 36) return buffer;
  // Radix 2 is the longest case: a 32-bit value has up to 32 binary digits.
  char digits[33];
  int count = 0;
  // Digits come out lowest first: 26 in radix 16 gives 'a' (26 % 16 = 10), then '1'. Testing at
  // the end makes a value of 0 still yield one digit, "0".
  do {
    const unsigned long digit = value % static_cast<unsigned long>(radix);
    digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value /= static_cast<unsigned long>(radix);
  } while (value != 0);
  // Turns the digits round, so that "a1" from the example above is stored as "1a".
  for (int i = 0; i < count; ++i) buffer[i] = digits[count - 1 - i];
  buffer[count] = '\0';
  return buffer;
}

char* CRTAPI strerror(int number) {
  // The position in the table is the errno number, so the order matters. Numbers without a text of
  // their own (15, 26, 35 and 37) hold "Unknown error" to keep the later entries in place; 42 is
  // the last.
  static const char* const texts[] = {"No error",
                                      "Operation not permitted",
                                      "No such file or directory",
                                      "No such process",
                                      "Interrupted function call",
                                      "Input/output error",
                                      "No such device or address",
                                      "Arg list too long",
                                      "Exec format error",
                                      "Bad file descriptor",
                                      "No child processes",
                                      "Resource temporarily unavailable",
                                      "Not enough space",
                                      "Permission denied",
                                      "Bad address",
                                      "Unknown error",
                                      "Resource device",
                                      "File exists",
                                      "Improper link",
                                      "No such device",
                                      "Not a directory",
                                      "Is a directory",
                                      "Invalid argument",
                                      "Too many open files in system",
                                      "Too many open files",
                                      "Inappropriate I/O control operation",
                                      "Unknown error",
                                      "File too large",
                                      "No space left on device",
                                      "Invalid seek",
                                      "Read-only file system",
                                      "Too many links",
                                      "Broken pipe",
                                      "Domain error",
                                      "Result too large",
                                      "Unknown error",
                                      "Resource deadlock avoided",
                                      "Unknown error",
                                      "Filename too long",
                                      "No locks available",
                                      "Function not implemented",
                                      "Directory not empty",
                                      "Illegal byte sequence"};
  constexpr int count = static_cast<int>(sizeof texts / sizeof texts[0]);
  // Both bounds are tested before indexing, since `number` may be negative. The result points at a
  // string literal despite its non-const type, so a caller must neither write to it nor free it.
  return const_cast<char*>(number >= 0 && number < count ? texts[number] : "Unknown error");
}

}  // namespace winload::msvcrt

namespace winload {

// The span refers to a static array, so it stays valid after the return, and every call hands out
// the same entries. The using directive lets the unqualified names here find this namespace's
// functions ahead of the global C ones.
std::span<ApiEntry> msvcrtStringApis() {
  using namespace msvcrt;
  static ApiEntry entries[] = {
      WINLOAD_API("msvcrt.dll", memchr, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", memcmp, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", memcpy, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", memmove, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", memset, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", strchr, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", strcmp, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", strlen, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", strncmp, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", wcslen, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", atoi, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", _ultoa, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", strerror, cdeclFunction, faithful),
  };
  return entries;
}

}  // namespace winload
