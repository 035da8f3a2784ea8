// The bytes the page and the WebAssembly module exchange: one buffer with
// the whole request in, one with the whole result out, so that a
// translation crosses between JavaScript and the module once each way.
//
// Both are sequences of fields: a number is 4 bytes, little-endian; a text
// is its length as a number followed by its bytes.
//
// Request: mode name, flags (1 transFirst, 2 diagnose, 4 -Werror), code,
// code name; the count of global codes, then each one's text and name; the
// count of library files, then each one's name and bytes; the count of
// silenced warnings, then each one's name.
//
// Result: status (0, or 1 for a request the module refused, followed by the
// reason and nothing else); text, flags (1 completed, 2 left untranslated,
// 4 transFirst as the comment codes left it), mode name as they left it; the
// count of diagnostics, then each one's level (0 warning, 1 error, 2 warning
// made an error by -Werror), name, file, line, column, message and hint.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "playground/wasm/playground_translation.h"

namespace quorvane::playground {

// Builds a buffer of fields.
class WireWriter {
 public:
  WireWriter& number(std::uint32_t value);
  WireWriter& text(std::string_view value);
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// A request that is cut short, or names an unknown mode or warning.
class BadRequest : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws BadRequest, or std::bad_alloc when memory runs out.
PlaygroundRequest decodeRequest(std::string_view bytes);

std::string encodeResult(const PlaygroundResult& result);
std::string encodeRefusal(std::string_view reason);

// The warning names with what each reports: the count, then each one's
// name and description.
std::string encodeWarningNames();

}  // namespace quorvane::playground
