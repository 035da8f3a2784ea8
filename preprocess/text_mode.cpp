/*
 * Cuts the bytes at the first terminator, then copies what remains without the CR of each CR LF
 * pair.
 */
#include "preprocess/text_mode.h"

namespace quorvane {

std::string fromTextMode(std::string_view bytes) {
  // The length 2 keeps the zero byte in the set; when neither byte occurs, npos leaves the view
  // whole.
  bytes = bytes.substr(0, bytes.find_first_of(std::string_view("\x1a\0", 2)));
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  return text;
}

}  // namespace quorvane
