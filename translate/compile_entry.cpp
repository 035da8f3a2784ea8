#include "translate/compile_entry.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/code_logger.h"
#include "host/shared_settings.h"
#include "translate/driver.h"

namespace quorvane {

namespace {

// Handed out when not even a buffer for the result could be had. It is
// static, so releaseCompileBuffer must never free it.
constexpr char outOfMemoryText[] = "error: translation failed";

}  // namespace

bool beginsWithNotrans(std::string_view code) { return code.starts_with("//$notrans"); }

const char* translateForCompile(std::uint32_t context, const char* code) {
  if (code == nullptr) return nullptr;

  if (loggingEnabled.load() != 0) {
    try {
      logCodePiece(context, code);
    } catch (...) {
      // A piece that cannot be logged is still compiled.
    }
  }
  if (translationEnabled.load() == 0) return code;
  if (beginsWithNotrans(code)) return code;

  const std::string translated =
      translateCode(code, TranslationMode::Exec, translateFirstLevel.load() != 0);
  if (translated.empty()) return outOfMemoryText;

  char* buffer = static_cast<char*>(std::malloc(translated.size() + 1));
  if (buffer == nullptr) return outOfMemoryText;
  std::memcpy(buffer, translated.c_str(), translated.size() + 1);
  return buffer;
}

void releaseCompileBuffer(const char* result, const char* hostCode) {
  if (result == nullptr || result == hostCode || result == outOfMemoryText) return;
  std::free(const_cast<char*>(result));
}

}  // namespace quorvane
