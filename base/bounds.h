// The bounds of one translation. Presets are downloaded files, so their code
// is untrusted input: every way in which a short text can ask for deep
// recursion, many files or a huge result has a bound here, and a translation
// that reaches one still ends with a text the host's compiler rejects.
#pragma once

#include <cstddef>
#include <stdexcept>

namespace quorvane {

struct TranslationBounds {
  // Parenthesis levels and chained assignments, counted together. A block
  // met deeper becomes a NESTING marker, so any input, however deep,
  // translates on a small stack.
  int nesting = 256;
  // Files one translation may include. A file that includes itself,
  // directly or through others, would otherwise grow the text without end.
  int includeFiles = 64;
  // The largest text a rewrite may build. Rules can multiply the text (a
  // macro applied in turn can double it once per rule), so a few dozen lines
  // could ask for more memory than any machine has.
  std::size_t textSize = std::size_t{64} << 20;
};

// Thrown where a stage would pass a bound it cannot mark in the text; the
// translation then ends with its failure text.
class BoundExceeded : public std::length_error {
 public:
  using std::length_error::length_error;
};

inline void ensureWithinTextSize(std::size_t size, const TranslationBounds& bounds) {
  if (size > bounds.textSize) throw BoundExceeded("text size bound exceeded");
}

}  // namespace quorvane
