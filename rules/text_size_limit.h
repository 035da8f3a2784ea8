// The largest text that rule application may build.
//
// Rules can multiply the text: a replacement longer than its source grows it
// at every hit, and macros applied in turn can double it once per rule, so a
// few dozen lines of code could ask for more memory than any machine has. A
// rewrite that would pass this size throws instead; the driver then hands
// the host its failure text. Real code stays far below it.
#pragma once

#include <cstddef>
#include <stdexcept>

namespace quorvane {

inline constexpr std::size_t maxRewrittenTextSize = std::size_t{64} << 20;  // 64 MiB

inline void ensureWithinTextSizeLimit(std::size_t size) {
  if (size > maxRewrittenTextSize) throw std::length_error("rewritten text too large");
}

}  // namespace quorvane
