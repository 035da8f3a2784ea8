// The host's built-in functions whose argument counts the statement checks
// know: one table, and only functions whose counts are certain, so that a
// call the host accepts never draws a diagnostic.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvane {

struct HostFunction {
  std::string_view name;
  int arguments;
};

// The function whose name stands right before `end` of `text` (where a
// "(" or "[" opens its arguments), as a whole word, byte for byte; null
// for any other word.
const HostFunction* hostFunctionBefore(std::string_view text, std::size_t end);

// Whether `name` is one of them.
bool isHostFunction(std::string_view name);

}  // namespace quorvane
