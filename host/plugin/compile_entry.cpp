#include "host/plugin/compile_entry.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/plugin/code_logger.h"
#include "host/plugin/library_include_source.h"
#include "host/plugin/memory_reserve.h"
#include "host/plugin/plugin_state.h"
#include "translate/pipeline/pipeline.h"

namespace quorvane {

namespace {

// Handed out when not even a buffer for the result could be had. It is
// static, so releaseCompileBuffer must never free it.
constexpr char outOfMemoryText[] = "error: translation failed";
static_assert(std::string_view(outOfMemoryText) == translationFailedText);

// Releases the busy flag however the translation ends.
class BusyGuard {
 public:
  explicit BusyGuard(std::atomic_flag& busy)
      : busy_(busy), acquired_(!busy.test_and_set(std::memory_order_acquire)) {}
  ~BusyGuard() {
    if (acquired_) busy_.clear(std::memory_order_release);
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  bool acquired() const { return acquired_; }

 private:
  std::atomic_flag& busy_;
  bool acquired_;
};

// The translation of one piece with the plug-in's own settings: the global
// code of every instance, "Translate first level", #include from the
// library's folder. Throws only for lack of memory.
std::string translateWithSettings(PluginState& state, std::string_view code) {
  BusyGuard guard(state.translatorBusy);
  if (!guard.acquired()) return std::string(translatorBusyText);

  const std::vector<std::string> globalCode = state.globalCode.texts();
  LibraryIncludeSource includes(state.libraryDirectory.get());
  TranslationRequest request;
  request.code = code;
  request.globalCode = globalCode;
  request.mode = TranslationMode::Exec;
  request.transFirst = state.translateFirstLevel.load() != 0;
  request.includes = &includes;
  TranslationResult result = translateCode(request);
  state.autoClipboardRequested.store(result.options.autoClipboardRequested);
  return std::move(result.text);
}

}  // namespace

const char* translateForCompile(std::uint32_t context, const char* code) {
  if (code == nullptr) return nullptr;
  PluginState& state = pluginState();

  if (state.loggingEnabled.load() != 0) {
    try {
      logCodePiece(state, context, code);
    } catch (...) {
      // A piece that cannot be logged is still compiled.
    }
  }
  if (state.translationEnabled.load() == 0) return code;
  if (isLeftUntranslated(code)) return code;

  memory_reserve::setAside();
  std::string translated;
  try {
    translated = translateWithSettings(state, code);
  } catch (...) {
  }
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
