// A translation as the playground asks for it: the code and the global
// codes as the host hands them over, the library files for #include, and
// the warning switches of the command-line tool, applied to what comes back.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/translation_options.h"
#include "playground/wasm/library_files.h"

namespace quorvane::playground {

// -Wno-NAME and -Werror. Errors are never silenced.
struct WarningSwitches {
  std::set<std::string, std::less<>> silenced;
  bool asErrors = false;
};

struct PlaygroundRequest {
  // Text after a zero byte never reaches the translator: the host hands
  // over zero-terminated text.
  std::string code;
  std::string codeName = "<code>";
  // One per effect instance, in order, each with the name diagnostics use.
  std::vector<std::string> globalCode;
  std::vector<std::string> globalCodeNames;
  TranslationMode mode = TranslationMode::Exec;
  bool transFirst = false;
  bool diagnose = true;
  LibraryFiles library;
  WarningSwitches warnings;
};

// A diagnostic as the switches leave it.
struct ShownDiagnostic {
  enum class Level {
    Warning,
    Error,
    PromotedWarning,  // a warning that -Werror reports as an error
  };
  Level level = Level::Warning;
  std::string name;
  std::string file;
  int line = 0;
  int column = 0;  // in bytes, as the command-line tool counts
  std::string message;
  std::string hint;
};

struct PlaygroundResult {
  // What the host compiles, byte for byte.
  std::string text;
  bool completed = true;
  bool leftUntranslated = false;
  // The mode and first level as the comment codes left them.
  TranslationOptions options;
  std::vector<ShownDiagnostic> diagnostics;
};

struct WarningName {
  std::string_view name;
  std::string_view about;
};

// The names -Wno-NAME accepts, with what each reports.
std::vector<WarningName> warningNames();
bool isWarningName(std::string_view name);

// Throws only when memory runs out.
PlaygroundResult translateInPlayground(PlaygroundRequest& request);

}  // namespace quorvane::playground
