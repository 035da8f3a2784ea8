// kernel32's text functions: code page conversions for Windows-1252 (the
// active code page here) and UTF-8, DBCS lead bytes, and FormatMessageA,
// which has no system message table to draw on.
#include <cstring>
#include <string>
#include <vector>

#include "winload/win32/last_error.h"
#include "winload/win32/wide_text.h"
#include "winload/win32/win32_modules.h"

namespace winload::kernel32 {

namespace {

bool isWindows1252(UINT codePage) {
  // The parameter shares its name with the namespace, but a name before :: is looked up only among
  // namespaces and types, so both uses work side by side.
  return codePage == codePage::ansi || codePage == codePage::oem ||
         codePage == codePage::windows1252;
}

// Decodes UTF-8; an invalid sequence gives U+FFFD, or false when it must fail.
bool decodeUtf8(const unsigned char* bytes, std::size_t size, bool strict, std::u16string& out) {
  // The loop has no step of its own: a valid sequence advances by its length, an invalid one by a
  // single byte.
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    // The top bits of the lead byte give the length: 0xE2 >> 4 is 14, so 3 bytes. A stray
    // continuation byte (0x80 to 0xBF) or a lead from 0xF8 up gets 0, which is invalid.
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    std::uint32_t code = length == 1   ? lead
                         : length == 2 ? lead & 0x1F
                         : length == 3 ? lead & 0x0F
                                       : lead & 0x07;
    // This bound must come before the loop below, which reads up to length - 1 bytes past the
    // lead.
    bool valid = length != 0 && i + static_cast<std::size_t>(length) <= size;
    for (int k = 1; valid && k < length; ++k) {
      valid = (bytes[i + k] & 0xC0) == 0x80;
      code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    // Smallest code each length may carry, to reject overlong forms: C0 80 decodes to 0, below
    // 0x80. Surrogate codes and values above 0x10FFFF are rejected too.
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid =
        valid && code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      if (strict) return false;
      out.push_back(0xFFFD);
      // Skipping only the lead lets the next byte be decoded afresh: E2 41 gives U+FFFD and then
      // "A", while a cut-off E2 82 gives U+FFFD twice.
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // Codes above 0xFFFF need a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
      // give D83D and lower bits 0x200 give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// Cannot fail: a surrogate without its partner is encoded as U+FFFD, the bytes EF BF BD.
std::string encodeUtf8(const char16_t* text, std::size_t size) {
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    std::uint32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < size && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // The ++i consumes the low half, so the loop does not meet it again as an unpaired
      // surrogate.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      // Six bits go into each continuation byte: U+20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

// Copies the converted text into the caller's buffer as Windows does: with
// no buffer (size 0) the length it would need; too small a buffer fails.
template <typename Char>
int deliver(const std::basic_string<Char>& converted, Char* buffer, int size) {
  const int needed = static_cast<int>(converted.size());
  if (size == 0) return needed;
  // Nothing is written on failure, not even the part that would fit.
  if (buffer == nullptr || size < needed) return failWith(error::insufficientBuffer, 0);
  // Sizes are counted in Char, hence the multiplication. No terminator is added; there is one only
  // if the converted source included it.
  std::memcpy(buffer, converted.data(), converted.size() * sizeof(Char));
  return needed;
}

}  // namespace

BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE byte) {
  switch (codePage) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default:
      // These code pages have no lead bytes, so FALSE is a real answer here; for an unknown page
      // only the last error tells the failure apart.
      if (isWindows1252(codePage) || codePage == codePage::utf8) return FALSE_;
      return failWith(error::invalidParameter, FALSE_);
  }
}

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int sourceSize,
                               char16_t* buffer, int bufferSize) {
  if (source == nullptr || sourceSize == 0 || bufferSize < 0)
    return failWith(error::invalidParameter, 0);
  // A negative size means zero-terminated text, and the terminator is converted and counted too:
  // "abc" with -1 gives 4.
  const std::size_t size =
      sourceSize < 0 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceSize);
  const auto* bytes = reinterpret_cast<const unsigned char*>(source);
  std::u16string converted;
  if (codePage == codePage::utf8) {
    if (!decodeUtf8(bytes, size, (flags & mbErrInvalidChars) != 0, converted)) {
      return failWith(error::noUnicodeTranslation, 0);
    }
  } else if (isWindows1252(codePage)) {
    for (std::size_t i = 0; i < size; ++i) converted.push_back(fromWindows1252(bytes[i]));
  } else {
    return failWith(error::invalidParameter, 0);
  }
  return deliver(converted, buffer, bufferSize);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const char16_t* source,
                               int sourceSize, char* buffer, int bufferSize,
                               const char* defaultChar, BOOL* usedDefault) {
  if (source == nullptr || sourceSize == 0 || bufferSize < 0)
    return failWith(error::invalidParameter, 0);
  std::size_t size = static_cast<std::size_t>(sourceSize);
  // As in MultiByteToWideChar, the terminator counts as part of the text.
  if (sourceSize < 0) {
    size = 0;
    while (source[size] != 0) ++size;
    ++size;
  }
  std::string converted;
  if (codePage == codePage::utf8) {
    // UTF-8 can encode every character, so a default character has no meaning and asking for one
    // is an error.
    if (defaultChar != nullptr || usedDefault != nullptr)
      return failWith(error::invalidParameter, 0);
    converted = encodeUtf8(source, size);
  } else if (isWindows1252(codePage)) {
    bool defaulted = false;
    // Each UTF-16 unit is converted alone, so a surrogate pair is looked up as two separate units.
    for (std::size_t i = 0; i < size; ++i) {
      char byte = 0;
      if (!toWindows1252(source[i], byte)) {
        // Only the first byte of defaultChar is used.
        byte = defaultChar != nullptr ? *defaultChar : '?';
        defaulted = true;
      }
      converted.push_back(byte);
    }
    // Set before delivery, so the caller gets it even when only asking for the length or when the
    // buffer is too small.
    if (usedDefault != nullptr) *usedDefault = defaulted ? TRUE_ : FALSE_;
  } else {
    return failWith(error::invalidParameter, 0);
  }
  return deliver(converted, buffer, bufferSize);
}

// There is no message table: a system message is "not found" as for an id
// Windows has no text for, and other sources are refused.
DWORD WINAPI FormatMessageA(DWORD flags, const void* /*source*/, DWORD /*messageId*/,
                            DWORD /*languageId*/, char* /*buffer*/, DWORD /*size*/,
                            void* /*arguments*/) {
  // A system lookup combined with a string or module source counts as one of the refused sources.
  if ((flags & formatMessage::fromSystem) != 0 &&
      (flags & (formatMessage::fromString | formatMessage::fromModule)) == 0) {
    return failWith<DWORD>(error::mrMidNotFound, 0);
  }
  return failWith<DWORD>(error::invalidParameter, 0);
}

}  // namespace winload::kernel32

namespace winload {

std::span<ApiEntry> kernel32TextApis() {
  using namespace kernel32;
  // Static because the returned span only points at the array; a local one would be gone on
  // return.
  static ApiEntry entries[] = {
      WINLOAD_API("KERNEL32.dll", IsDBCSLeadByteEx, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", MultiByteToWideChar, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", WideCharToMultiByte, stdcallFunction, minimal),
      WINLOAD_API("KERNEL32.dll", FormatMessageA, stdcallFunction, minimal),
  };
  return entries;
}

}  // namespace winload
