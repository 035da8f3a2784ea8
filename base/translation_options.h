// The options of one translation: the output form, and what comment codes in
// the code may set. Every translation starts from a fresh record; the
// statement translator reads `mode` and `transFirst` once preprocessing is
// over.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane {

// The output form of the statement translator. Values are part of the
// comment-code vocabulary and must not change.
enum class TranslationMode : std::int32_t {
  Linear = 0,  // statements as written, each ended by ";\r\n"
  Assign = 1,  // translated statements, each ended by ";\r\n"
  Exec = 2,    // nested exec3(/exec2( calls
  Plus = 3,    // translated statements joined by "+"
};

struct ModeName {
  std::string_view name;
  TranslationMode mode;
};

// How comment codes and the command line spell the modes: lower case,
// exactly these bytes.
inline constexpr std::array<ModeName, 4> modeNames = {{
    {"linear", TranslationMode::Linear},
    {"assign", TranslationMode::Assign},
    {"exec", TranslationMode::Exec},
    {"plus", TranslationMode::Plus},
}};

inline std::optional<TranslationMode> modeNamed(std::string_view name) {
  for (const ModeName& entry : modeNames) {
    if (entry.name == name) return entry.mode;
  }
  return std::nullopt;
}

struct TranslationOptions {
  TranslationMode mode = TranslationMode::Exec;
  // Accepted from comment codes and kept; no stage consults it.
  bool filterComments = false;
  // Makes the top level behave like a nested block.
  bool transFirst = false;
  // Set by the comment code "$doautoclipboard"; nothing acts on it.
  bool autoClipboardRequested = false;
};

}  // namespace quorvane
