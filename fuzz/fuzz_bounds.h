// The bounds the fuzz targets translate within. Far tighter than a preset's:
// an input that asks for too much reaches a bound within a few milliseconds
// under the sanitizers, so a target runs hundreds of inputs a second, and
// every code path is still taken, each input ended sooner.
#pragma once

#include <cstddef>

#include "base/bounds.h"

namespace quorvane {

inline TranslationBounds fuzzBounds() {
  TranslationBounds bounds;
  bounds.textSize = std::size_t{64} << 10;
  bounds.scanBytes = std::size_t{512} << 10;
  return bounds;
}

}  // namespace quorvane
