#include "host/plugin/compile_entry.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/plugin/code_logger.h"
#include "host/plugin/compile_diagnostics.h"
#include "host/plugin/config_page_ids.h"
#include "host/plugin/library_include_source.h"
#include "host/plugin/memory_reserve.h"
#include "host/plugin/platform.h"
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

struct Translation {
  std::string text;
  std::vector<Diagnostic> diagnostics;
};

// The translation of one piece with the plug-in's own settings: the global
// code of every instance, "Translate first level", #include from the
// library's folder, and what it noticed about the code. Throws only for
// lack of memory.
Translation translateWithSettings(PluginState& state, std::string_view code) {
  BusyGuard guard(state.translatorBusy);
  if (!guard.acquired()) return {std::string(translatorBusyText), {}};

  const std::vector<std::string> globalCode = state.globalCode.texts();
  std::vector<std::string> globalCodeNames;
  globalCodeNames.reserve(globalCode.size());
  for (std::size_t i = 1; i <= globalCode.size(); ++i) {
    globalCodeNames.push_back(globalCodeFileName(i));
  }
  LibraryIncludeSource includes(state.libraryDirectory.get());
  TranslationRequest request;
  request.code = code;
  request.globalCode = globalCode;
  request.mode = TranslationMode::Exec;
  request.transFirst = state.translateFirstLevel.load() != 0;
  request.includes = &includes;
  request.diagnose = true;
  request.codeName = codeFileName;
  request.globalCodeNames = globalCodeNames;
  TranslationResult result = translateCode(request);
  state.autoClipboardRequested.store(result.options.autoClipboardRequested);
  return {std::move(result.text), std::move(result.diagnostics)};
}

// The diagnostics of a logged piece go into the file beside its log file,
// empty when there are none, so that the file never speaks of an older
// piece.
void writeDiagnosticsFile(const std::string& logPath, const std::vector<Diagnostic>& diagnostics) {
  if (logPath.empty()) return;
  const std::string path = diagnosticsFilePath(logPath);
  if (path.size() > maxLogPathLength) return;
  const std::string_view logFileName = std::string_view(logPath).substr(logPath.rfind('\\') + 1);
  platform::writeFile(path, diagnosticsFileText(diagnostics, logFileName));
}

// Hands a compile's diagnostics to the settings page: stored in the state,
// and the open page told with a posted message, so that it reads them on
// its own thread. The compile never touches a window.
void showOnPage(PluginState& state, std::string_view code,
                const std::vector<Diagnostic>& diagnostics) {
  if (diagnostics.empty()) return;
  state.diagnostics.addNewest(pageLines(codeBoxName(code), diagnostics));
  if (const WindowHandle page = state.diagnosticsPage.load()) {
    platform::postMessage(page, page::diagnosticsChanged);
  }
}

}  // namespace

const char* translateForCompile(std::uint32_t context, const char* code) {
  if (code == nullptr) return nullptr;
  PluginState& state = pluginState();

  std::string logPath;
  if (state.loggingEnabled.load() != 0) {
    try {
      logPath = logCodePiece(state, context, code);
    } catch (...) {
      // A piece that cannot be logged is still compiled.
    }
  }
  if (state.translationEnabled.load() == 0 || isLeftUntranslated(code)) {
    try {
      writeDiagnosticsFile(logPath, {});
    } catch (...) {
    }
    return code;
  }

  memory_reserve::setAside();
  Translation translation;
  try {
    translation = translateWithSettings(state, code);
  } catch (...) {
  }
  // Diagnostics are a side channel: losing them (memory, a file) changes
  // nothing the host receives.
  try {
    writeDiagnosticsFile(logPath, translation.diagnostics);
    showOnPage(state, code, translation.diagnostics);
  } catch (...) {
  }
  const std::string& translated = translation.text;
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
