// The options of one translation. The driver makes a fresh record for every
// piece of code; comment codes in that piece may change it; the statement
// translator reads `mode` and `transFirst` once preprocessing is over.
#pragma once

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

// The mode a name stands for, as comment codes and the command line spell
// it: "linear", "assign", "exec" or "plus", lower case exactly.
inline std::optional<TranslationMode> modeNamed(std::string_view name) {
  if (name == "linear") return TranslationMode::Linear;
  if (name == "assign") return TranslationMode::Assign;
  if (name == "exec") return TranslationMode::Exec;
  if (name == "plus") return TranslationMode::Plus;
  return std::nullopt;
}

struct TranslationOptions {
  TranslationMode mode = TranslationMode::Exec;
  // Accepted from comment codes and kept; no stage consults it.
  bool filterComments = false;
  // Makes the top level behave like a nested block.
  bool transFirst = false;
};

}  // namespace quorvane
