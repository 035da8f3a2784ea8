#include "preprocess/find_either.h"

#include <algorithm>
#include <cstring>

namespace quorvane {

// Library searches read far faster than a loop that compares each byte
// twice. They look through windows that double in size, so that a search
// costs in proportion to how far its hit lies, however rare either byte is.
std::size_t findEither(std::string_view text, char first, char second) {
  const char* const begin = text.data();
  const auto offsetOf = [begin](const void* hit) {
    return static_cast<std::size_t>(static_cast<const char*>(hit) - begin);
  };
  std::size_t window = 64;
  for (std::size_t from = 0; from < text.size(); from += window, window *= 2) {
    const std::size_t length = std::min(window, text.size() - from);
    const void* firstHit = std::memchr(begin + from, first, length);
    const std::size_t firstAt = firstHit == nullptr ? from + length : offsetOf(firstHit);
    if (const void* secondHit = std::memchr(begin + from, second, firstAt - from)) {
      return offsetOf(secondHit);
    }
    if (firstHit != nullptr) return firstAt;
  }
  return text.size();
}

}  // namespace quorvane
