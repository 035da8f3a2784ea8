// What the WebAssembly module offers the page: plain C functions over one
// buffer each way (see wire_format.h), so that no binding library is needed
// and nothing but a result or a refusal ever reaches JavaScript.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "playground/wasm/wire_format.h"

namespace {

using namespace quorvane::playground;

// The bytes behind their size (4 bytes, little-endian) in memory the page
// frees with quorvane_release; null without memory.
char* handedOver(const std::string& bytes) {
  char* buffer = static_cast<char*>(std::malloc(bytes.size() + 4));
  if (buffer == nullptr) return nullptr;
  const auto size = static_cast<std::uint32_t>(bytes.size());
  for (int byte = 0; byte < 4; ++byte) buffer[byte] = static_cast<char>(size >> (8 * byte));
  std::memcpy(buffer + 4, bytes.data(), bytes.size());
  return buffer;
}

}  // namespace

extern "C" {

// Translates the request of `size` bytes at `request`. Null when memory ran
// out before the result was whole.
EMSCRIPTEN_KEEPALIVE char* quorvane_translate(const char* request, std::size_t size) {
  try {
    PlaygroundRequest decoded = decodeRequest(std::string_view(request, size));
    return handedOver(encodeResult(translateInPlayground(decoded)));
  } catch (const BadRequest& refused) {
    return handedOver(encodeRefusal(refused.what()));
  } catch (...) {
    return nullptr;
  }
}

EMSCRIPTEN_KEEPALIVE char* quorvane_warning_names() {
  try {
    return handedOver(encodeWarningNames());
  } catch (...) {
    return nullptr;
  }
}

EMSCRIPTEN_KEEPALIVE void quorvane_release(char* buffer) { std::free(buffer); }
}
